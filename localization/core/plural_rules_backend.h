// What ICU's side of the plural rules (plural_rules.cpp) supplies to the part that needs no locale
// data (plural_rules_shared.cpp).

#pragma once

#include <string>
#include <string_view>

namespace Brambleworks::Localization {

/// Sets `rules_locale` to the locale whose rules answer for `name` itself, its parents aside;
/// false when there are none.
bool FindOwnRulesLocale(std::string_view name, std::string& rules_locale);

}  // namespace Brambleworks::Localization
