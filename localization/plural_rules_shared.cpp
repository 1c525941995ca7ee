// The parts of plural_rules.h that need no locale data, whichever implementation answers the rest
// (ICU's in plural_rules.cpp, the generated tables' in plural_rules_tables.cpp).

#include "localization/plural_rules.h"

namespace Brambleworks::Localization {

std::optional<PluralCategory> ParsePluralCategory(std::string_view name) {
  for (std::size_t i = 0; i < kPluralCategoryNames.size(); ++i)
    if (kPluralCategoryNames[i] == name) return static_cast<PluralCategory>(i);
  return std::nullopt;
}

void SubstituteCount(std::string& text, std::string_view locale, std::int64_t n) {
  std::size_t at = text.find("{0}");
  if (at == std::string::npos) return;
  std::string number;
  AppendFormattedCount(locale, n, number);
  for (; at != std::string::npos; at = text.find("{0}", at + number.size())) text.replace(at, 3, number);
}

}  // namespace Brambleworks::Localization
