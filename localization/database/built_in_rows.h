#pragma once

// The rows of the built-in locale tables, as compiled-in constants (see tools/locales/).

#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "localization/locale.h"
#include "localization/locale_database.h"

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
  /// One record per row, in table order; each reads its texts from its row on first use.
  static std::span<const Locale> Records();
  /// A new database holding the records of every row, or of the neutral rows only, through the
  /// prepared index: loaded without validation (the table is checked by its tests).
  static std::shared_ptr<LocaleDatabase> LoadedDatabase(bool neutralOnly);

 private:
  static Locale records[];
  static const LocaleDatabase::Prepared& Index(bool neutralOnly);
};

/// The rows for which `keep` is true, as records in table order.
template <class Keep>
std::vector<Locale> BuiltInLocales(Keep keep) {
  std::vector<Locale> locales;
  locales.reserve(BuiltInRows().size());
  for (const BuiltInRow& row : BuiltInRows()) {
    if (!keep(row)) continue;
    locales.emplace_back(Locale::CopyTexts{}, row.name, row.englishName, row.nativeName, row.isNeutral,
                         row.parent, row.iso, row.isRTL);
  }
  return locales;
}

/// A new database loaded from `rows` without validation; it holds the rows it shares with the
/// table's list instead of a copy.
inline std::shared_ptr<LocaleDatabase> UnvalidatedDatabase(std::shared_ptr<const std::vector<Locale>> rows) {
  auto database = std::make_shared<LocaleDatabase>();
  database->LoadFromSharedCollection(std::move(rows), false);
  return database;
}

}  // namespace Brambleworks::Localization::Database
