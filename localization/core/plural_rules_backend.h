// What each implementation of the plural rules (ICU's in plural_rules.cpp, the generated tables'
// in plural_rules_tables.cpp) supplies to the part they share (plural_rules_shared.cpp).

#pragma once

#include <string>
#include <string_view>

namespace Brambleworks::Localization {

/// Sets `rules_locale` to the locale whose rules answer for `name` itself, its parents aside;
/// false when there are none.
bool FindOwnRulesLocale(std::string_view name, std::string& rules_locale);

}  // namespace Brambleworks::Localization
