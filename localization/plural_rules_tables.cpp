// PluralRules where ICU is absent (the web build): the same answers from the generated tables of
// plural_tables.h.

#include <algorithm>
#include <map>
#include <mutex>

#include "localization/locale_database.h"
#include "localization/plural_rules.h"
#include "localization/plural_tables.h"

namespace Brambleworks::Localization {

namespace {

// Bounds the walk up the parents in For, so locales that name each other as parent end the loop
// instead of spinning.
constexpr int kMaxParentSteps = 32;
// Guards the cache in For, which is shared by callers on all threads.
std::mutex cache_mutex;

}  // namespace

// The rule set's index in the tables.
struct PluralRules::Icu {
  // Negative while no rule set is known; the constructor then never calls SelectUncached.
  int set = -1;
};

PluralRules::PluralRules(std::string rules_locale)
    : icu_(std::make_unique<Icu>()), rules_locale_(std::move(rules_locale)) {
  // Every entry starts as Other, so the early return below leaves a usable table.
  table_.fill(PluralCategory::Other);
  if (!rules_locale_.empty()) icu_->set = PluralTables::RuleSetOfRulesLocale(rules_locale_);
  if (icu_->set < 0) {
    categories_.emplace_back(PluralCategory::Other, 0);
    return;
  }
  // Needs icu_->set, so it runs after the lookup above.
  for (std::uint64_t n = 0; n < kTableSize; ++n) table_[n] = SelectUncached(n);
  for (std::size_t c = 0; c < kPluralCategoryNames.size(); ++c) {
    const auto category = static_cast<PluralCategory>(c);
    std::optional<std::int64_t> sample;
    // Going up from 0, the first match is the smallest number of the category.
    for (std::uint64_t n = 0; n < kTableSize && !sample; ++n)
      if (table_[n] == category) sample = static_cast<std::int64_t>(n);
    // Categories of large numbers only (French "many" is 1 000 000): the smallest of the round
    // numbers, as ICU's samples give.
    for (std::uint64_t power = 1000; power <= 1000000000000000ULL && !sample; power *= 10)
      for (std::uint64_t digit = 1; digit <= 9 && !sample; ++digit)
        if (SelectUncached(digit * power) == category) sample = static_cast<std::int64_t>(digit * power);
    // A category that no tried number falls into is left out of the list.
    if (sample) categories_.emplace_back(category, *sample);
  }
}

PluralRules::~PluralRules() = default;

PluralCategory PluralRules::SelectUncached(std::uint64_t n) const {
  return PluralTables::Select(icu_->set, n);
}

std::shared_ptr<const PluralRules> PluralRules::For(std::string_view name, const LocaleDatabase* database) {
  std::string rules_locale;
  std::string_view current = name;
  std::optional<std::string> parent_holder;
  for (int step = 0; step < kMaxParentSteps && !current.empty(); ++step) {
    if (PluralTables::RuleSetFor(current, rules_locale) >= 0) break;
    if (!database) break;
    const std::optional<std::string>& parent = (*database)[current].Parent();
    if (!parent || parent->empty()) break;
    // `current` is only a view, so the parent's name is copied into a string that outlives this
    // step.
    parent_holder = *parent;
    current = *parent_holder;
  }

  static std::map<std::string, std::shared_ptr<const PluralRules>, std::less<>> cache;
  std::lock_guard lock(cache_mutex);
  auto it = cache.find(rules_locale);
  // Names that resolve to the same rules locale share one object. The lock is held while it is
  // built, so two threads cannot build it twice.
  if (it == cache.end()) it = cache.emplace(rules_locale, std::make_shared<PluralRules>(rules_locale)).first;
  return it->second;
}

void AppendFormattedCount(std::string_view name, std::int64_t n, std::string& out) {
  PluralTables::AppendCount(name, n, out);
}

}  // namespace Brambleworks::Localization
