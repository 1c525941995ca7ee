#pragma once

// Plural categories ("1 coin", "2 coins"; Arabic's six forms) and counts written the locale's way,
// both from ICU's locale data. A locale that ICU has no plural rules for takes the rules of its
// parents in the service's database, then "other" for every number.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brambleworks::Localization {

class LocaleDatabase;

/// The plural categories, in the order translators list them.
enum class PluralCategory : std::uint8_t { Zero, One, Two, Few, Many, Other };

inline constexpr std::array<std::string_view, 6> kPluralCategoryNames{"zero", "one",  "two",
                                                                      "few",  "many", "other"};

/// "zero", "one", ... "other".
constexpr std::string_view PluralCategoryName(PluralCategory category) {
  return kPluralCategoryNames[static_cast<std::size_t>(category)];
}
/// The category named `name` (lower case), or none.
std::optional<PluralCategory> ParsePluralCategory(std::string_view name);

/// The plural rules of one locale. Immutable and shared; made through For().
class PluralRules {
 public:
  /// The rules for the locale named `name` (a database name such as "fr-CA" or "zh-Hant"): ICU's
  /// rules for it or for ICU's own fallback of it ("fr-CA" uses "fr"); when ICU has none, those of
  /// its parents in `database` (when given), nearest first; else "other" for every number.
  /// Results are cached for the life of the process.
  static std::shared_ptr<const PluralRules> For(std::string_view name, const LocaleDatabase* database);

  /// The category of the count `n` (the sign is ignored, as the rules do).
  PluralCategory Select(std::int64_t n) const {
    std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return magnitude < kTableSize ? table_[magnitude] : SelectUncached(magnitude);
  }
  /// The categories the locale uses for whole numbers, in enum order, each with the smallest
  /// whole number of that category (found by ICU's samples for numbers beyond the table).
  const std::vector<std::pair<PluralCategory, std::int64_t>>& Categories() const { return categories_; }
  /// The ICU locale whose rules these are ("fr", "pt_PT"); empty when no rules were found.
  const std::string& RulesLocale() const { return rules_locale_; }

  /// The rules of the ICU locale `rules_locale` (For finds them by a locale's name and parents).
  PluralRules(std::string rules_locale);
  ~PluralRules();
  PluralRules(const PluralRules&) = delete;
  PluralRules& operator=(const PluralRules&) = delete;

 private:
  // Counts below this are answered from a table: plural look-ups run every time a count changes,
  // and almost every count shown in a game is small.
  static constexpr std::uint64_t kTableSize = 1024;
  PluralCategory SelectUncached(std::uint64_t n) const;

  struct Icu;
  std::unique_ptr<Icu> icu_;
  std::string rules_locale_;
  std::array<PluralCategory, kTableSize> table_{};
  std::vector<std::pair<PluralCategory, std::int64_t>> categories_;
};

/// Writes `n` with the digits, grouping and signs of the locale named `name` ("1 234" in French,
/// "١٬٢٣٤" in Arabic), appending to `out`. A name ICU cannot read writes plain digits.
void AppendFormattedCount(std::string_view name, std::int64_t n, std::string& out);

/// Replaces every "{0}" in `text` with `n` written by AppendFormattedCount.
void SubstituteCount(std::string& text, std::string_view locale, std::int64_t n);

}  // namespace Brambleworks::Localization
