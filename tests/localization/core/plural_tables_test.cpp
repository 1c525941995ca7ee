// Checks the tables against ICU, so only where ICU is built.
#ifdef SKIMLARK_ICU

#include "plural_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "brambleworks/core/plural_rules.h"
#include "tools/plurals/table_locales.h"

// The generated tables stand in for ICU where it is absent: here they must give ICU's plural
// categories and written counts for every built-in locale and every locale ICU knows.

namespace Brambleworks::Localization {
namespace {

std::vector<std::int64_t> counts() {
  std::vector<std::int64_t> out;
  for (std::int64_t n = 0; n <= 1200; ++n) out.push_back(n);
  for (std::int64_t power = 1000; power > 0; power = power < 1000000000000000000LL ? power * 10 : 0)
    for (std::int64_t m : {1, 2, 5, 9})
      for (std::int64_t plus : {0, 1, 11, 101}) out.push_back(power * m + plus);
  for (std::int64_t n : {std::int64_t{-1}, std::int64_t{-21}, std::int64_t{-1234567},
                         std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()})
    out.push_back(n);
  return out;
}

TEST(PluralTables, CategoriesAndCountsAsIcuForEveryLocale) {
  const std::vector<std::int64_t> numbers = counts();
  int mismatches = 0;
  for (const std::string& name : plural_tables::table_locale_names()) {
    std::shared_ptr<const PluralRules> icu = PluralRules::For(name, nullptr);
    std::string rules_locale;
    const int set = PluralTables::RuleSetFor(name, rules_locale);
    EXPECT_EQ(rules_locale, icu->RulesLocale()) << name;
    for (std::int64_t n : numbers) {
      const PluralCategory category = PluralTables::Select(set, static_cast<std::uint64_t>(n));
      // Past 2^63 as a double ICU's answers follow no rule (its whole part overflows).
      const bool ruled = n >= 0 && n < std::numeric_limits<std::int64_t>::max();
      if (ruled && category != icu->Select(n) && ++mismatches < 10)
        ADD_FAILURE() << name << " n=" << n << ": " << PluralCategoryName(category) << " but ICU says "
                      << PluralCategoryName(icu->Select(n));
      std::string ours, expected;
      PluralTables::AppendCount(name, n, ours);
      AppendFormattedCount(name, n, expected);
      if (ours != expected && ++mismatches < 10)
        ADD_FAILURE() << name << " writes " << n << " as " << expected << ", not " << ours;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace Brambleworks::Localization

#endif
