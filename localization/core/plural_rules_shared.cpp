// The parts of plural_rules.h that need no locale data; ICU answers the rest (plural_rules.cpp).

#include "brambleworks/core/plural_rules.h"

#include <map>
#include <mutex>

#include "brambleworks/core/locale_database.h"
#include "plural_rules_backend.h"

namespace Brambleworks::Localization {

namespace {

// Parent walks follow validated, loop-free chains; the bound only guards an unvalidated database.
constexpr int kMaxParentSteps = 32;

}  // namespace

// Only the search for a rules locale depends on the backend: FindOwnRulesLocale tries one name,
// and this loop supplies the parents. Without a database, just `name` itself is tried.
std::shared_ptr<const PluralRules> PluralRules::For(std::string_view name, const LocaleDatabase* database) {
  std::string rules_locale;
  std::string_view current = name;
  for (int step = 0; step < kMaxParentSteps && !current.empty(); ++step) {
    if (FindOwnRulesLocale(current, rules_locale)) break;
    if (!database) break;
    const Locale::TextView parent = (*database)[current].Parent();
    if (!parent || parent->empty()) break;
    current = *parent;
  }

  static std::mutex cache_mutex;
  static std::map<std::string, std::shared_ptr<const PluralRules>, std::less<>> cache;
  // Taken after the walk, so the lock covers only the cache and the construction of a missing
  // entry. An empty rules_locale is a valid key too, shared by the names without rules.
  std::lock_guard lock(cache_mutex);
  auto it = cache.find(rules_locale);
  if (it == cache.end()) it = cache.emplace(rules_locale, std::make_shared<PluralRules>(rules_locale)).first;
  return it->second;
}

std::optional<PluralCategory> ParsePluralCategory(std::string_view name) {
  // Matching is exact and case-sensitive; the position found is cast to the enum, so names and
  // enum must keep the same order.
  for (std::size_t i = 0; i < kPluralCategoryNames.size(); ++i)
    if (kPluralCategoryNames[i] == name) return static_cast<PluralCategory>(i);
  return std::nullopt;
}

void SubstituteCount(std::string& text, std::string_view locale, std::int64_t n) {
  std::size_t at = text.find("{0}");
  // Leaves before formatting, so a text without the placeholder costs only the search.
  if (at == std::string::npos) return;
  std::string number;
  AppendFormattedCount(locale, n, number);
  for (; at != std::string::npos; at = text.find("{0}", at + number.size())) text.replace(at, 3, number);
}

}  // namespace Brambleworks::Localization
