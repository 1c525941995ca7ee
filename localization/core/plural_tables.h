#pragma once

// ICU's plural rules and whole-number formats as generated tables (plural_tables.inc, made by
// tools/plurals), for builds without ICU: PluralRules answers from them there. The desktop build
// compiles them too, to check them against ICU.

#include <cstdint>
#include <string>
#include <string_view>

#include "brambleworks/core/plural_rules.h"

namespace Brambleworks::Localization::PluralTables {

/// The rule set for the locale named `name` (a database name or a language tag), or for the
/// nearest name with an entry when its last subtags are dropped ("fr-CA-x" -> "fr-CA" -> "fr");
/// -1 when ICU has no rules for any of them. `rules_locale` gets ICU's name for the rules.
int RuleSetFor(std::string_view name, std::string& rules_locale);

/// The rule set of ICU's rules locale `rules_locale` ("fr", "pt_PT"), -1 when it has none.
int RuleSetOfRulesLocale(std::string_view rules_locale);

/// The category of the whole number `n` under rule set `set`.
PluralCategory Select(int set, std::uint64_t n);

/// Writes `n` as ICU writes it for the locale named `name` (its entry or nearest one as above),
/// plain digits when there is none.
void AppendCount(std::string_view name, std::int64_t n, std::string& out);

}  // namespace Brambleworks::Localization::PluralTables
