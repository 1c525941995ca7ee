#pragma once

#include <memory>
#include <vector>

#include "brambleworks/core/locale.h"
#include "brambleworks/core/locale_database.h"

namespace Brambleworks::Localization::Database {

/// The built-in table of the 278 neutral locales (languages and language-script pairs): the
/// neutral rows of LocalesData with the same values, in the same order. Its index is made at build
/// time, like that of LocalesData.
class LanguagesData {
 public:
  /// The rows in table order.
  static const std::vector<Locale>& data();
  /// A database loaded from the rows without validation; the same object on every call.
  static const std::shared_ptr<LocaleDatabase>& database();
};

}  // namespace Brambleworks::Localization::Database
