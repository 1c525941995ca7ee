// PluralRules where ICU is absent (the web build): the same answers from the generated tables of
// plural_tables.h.

#include <algorithm>

#include "brambleworks/core/plural_rules.h"
#include "plural_rules_backend.h"
#include "plural_tables.h"

namespace Brambleworks::Localization {

// The rule set's index in the tables.
struct PluralRules::Icu {
  int set = -1;
};

PluralRules::PluralRules(std::string rules_locale)
    : icu_(std::make_unique<Icu>()), rules_locale_(std::move(rules_locale)) {
  table_.fill(PluralCategory::Other);
  if (!rules_locale_.empty()) icu_->set = PluralTables::RuleSetOfRulesLocale(rules_locale_);
  if (icu_->set < 0) {
    categories_.emplace_back(PluralCategory::Other, 0);
    return;
  }
  for (std::uint64_t n = 0; n < kTableSize; ++n) table_[n] = SelectUncached(n);
  for (std::size_t c = 0; c < kPluralCategoryNames.size(); ++c) {
    const auto category = static_cast<PluralCategory>(c);
    std::optional<std::int64_t> sample;
    for (std::uint64_t n = 0; n < kTableSize && !sample; ++n)
      if (table_[n] == category) sample = static_cast<std::int64_t>(n);
    // Categories of large numbers only (French "many" is 1 000 000): the smallest of the round
    // numbers, as ICU's samples give.
    for (std::uint64_t power = 1000; power <= 1000000000000000ULL && !sample; power *= 10)
      for (std::uint64_t digit = 1; digit <= 9 && !sample; ++digit)
        if (SelectUncached(digit * power) == category) sample = static_cast<std::int64_t>(digit * power);
    if (sample) categories_.emplace_back(category, *sample);
  }
}

PluralRules::~PluralRules() = default;

PluralCategory PluralRules::SelectUncached(std::uint64_t n) const {
  return PluralTables::Select(icu_->set, n);
}

bool FindOwnRulesLocale(std::string_view name, std::string& rules_locale) {
  return PluralTables::RuleSetFor(name, rules_locale) >= 0;
}

void AppendFormattedCount(std::string_view name, std::int64_t n, std::string& out) {
  PluralTables::AppendCount(name, n, out);
}

}  // namespace Brambleworks::Localization
