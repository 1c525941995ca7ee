#pragma once

// The rows of the built-in locale tables, as compiled-in constants (see tools/locales/).

#include <memory>
#include <span>
#include <string_view>

#include "brambleworks/core/locale.h"
#include "brambleworks/core/locale_database.h"
#include "locale_storage.h"

namespace Brambleworks::Localization::Database {

/// One row of the built-in table, in the order of Locale's constructor.
struct BuiltInRow {
  std::string_view name;
  std::string_view englishName;
  std::string_view nativeName;
  bool isNeutral;
  std::string_view parent;
  std::string_view iso;
  bool isRTL;
};

/// All 847 rows, in ascending order of their lower-cased names.
std::span<const BuiltInRow> BuiltInRows();

/// The records of the table's rows and the prepared indexes of the two built-in databases, made
/// at build time (tools/locales/gen_locale_index.py writes their definitions from the table), so
/// that a built-in database is ready without computing anything or reading a record.
struct BuiltInTables {
  /// One record per row, in table order, viewing the row's texts.
  static std::span<const Locale> Records();
  /// A new database holding the records of every row, or of the neutral rows only, through the
  /// prepared index: loaded without validation (the table is checked by its tests).
  static std::shared_ptr<LocaleDatabase> LoadedDatabase(bool neutralOnly);

 private:
  static Locale records[];
  static const LocaleDatabase::Prepared& Index(bool neutralOnly);
};

}  // namespace Brambleworks::Localization::Database
