#pragma once

#include <memory>
#include <vector>

#include "brambleworks/core/locale.h"
#include "brambleworks/core/locale_database.h"

namespace Brambleworks::Localization::Database {

/// The built-in table of all 847 locales: every language, script and region variant the package
/// knows. Its records and index are constants made at build time; its texts are read from the table
/// as records are read. Shared and immutable for the rest of the run.
class LocalesData {
 public:
  /// The rows in table order (ascending lower-cased name).
  static const std::vector<Locale>& data();
  /// A database loaded from the rows without validation; the same object on every call.
  static const std::shared_ptr<LocaleDatabase>& database();
};

}  // namespace Brambleworks::Localization::Database
