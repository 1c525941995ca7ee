/*
 * Chooses plural categories and formats counts through ICU. A lookup starts in PluralRules::For,
 * which walks from a locale name through its database parents until ICU has rules, then returns
 * one shared PluralRules per rules locale. Construction asks ICU for the category of each number
 * below kTableSize and records a sample count for each category that whole numbers can reach.
 * Formatting keeps its own cache, keyed by the requested name and guarded by a separate mutex.
 * Where ICU has no answer, the code falls back to "other" and to plain digits.
 */
#include "brambleworks/core/plural_rules.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/uloc.h>
#include <unicode/ures.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "brambleworks/core/locale_database.h"

namespace Brambleworks::Localization {

namespace {

std::optional<icu::Locale> ToIcuLocale(std::string_view name) {
  if (name.empty()) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale =
      icu::Locale::forLanguageTag(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())), status);
  // A tag such as "und" parses without error but has no language, so it is turned away here like a
  // malformed one.
  if (U_FAILURE(status) || locale.isBogus() || std::string_view(locale.getLanguage()).empty())
    return std::nullopt;
  return locale;
}

// The ICU locale id that holds plural rules for `locale` or for one of ICU's fallbacks of it
// ("fr_CA" -> "fr"), the way ICU itself resolves them; empty when ICU has none (ICU would then
// answer "other" for every number).
std::string IcuRulesLocale(const icu::Locale& locale) {
  // ICU calls return at once when the status they are given already holds a failure, so the two
  // opens can be chained and checked once, below.
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* plurals = ures_openDirect(nullptr, "plurals", &status);
  UResourceBundle* table = ures_getByKey(plurals, "locales", nullptr, &status);
  std::string found;
  if (U_SUCCESS(status)) {
    char id[ULOC_FULLNAME_CAPACITY] = {};
    std::string_view base = locale.getBaseName();
    // Copying at most one byte less than the buffer keeps the terminating zero from the
    // initializer, because string_view::copy adds none.
    base.copy(id, std::min(base.size(), sizeof id - 1));
    for (;;) {
      // Each lookup needs a fresh status: a failure left over from "fr_CA" would make the lookup
      // of "fr" fail too.
      UErrorCode lookup = U_ZERO_ERROR;
      int32_t length = 0;
      ures_getStringByKey(table, id, &length, &lookup);
      if (U_SUCCESS(lookup)) {
        found = id;
        break;
      }
      UErrorCode parent_status = U_ZERO_ERROR;
      // Shortens the id in place. The parent of "fr" is empty, so the length of 0 ends the loop.
      if (uloc_getParent(id, id, sizeof id, &parent_status) <= 0 || U_FAILURE(parent_status)) break;
    }
  }
  ures_close(table);
  ures_close(plurals);
  return found;
}

// A keyword outside kPluralCategoryNames counts as "other" instead of failing.
PluralCategory FromKeyword(const icu::UnicodeString& keyword) {
  std::string name;
  keyword.toUTF8String(name);
  return ParsePluralCategory(name).value_or(PluralCategory::Other);
}

// Guards the formatter cache of AppendFormattedCount; the rules cache in For has its own lock.
std::mutex cache_mutex;

}  // namespace

// `rules` stays null when there is no rules locale or ICU fails to load it; SelectUncached then
// answers "other".
struct PluralRules::Icu {
  std::unique_ptr<icu::PluralRules> rules;
};

PluralRules::PluralRules(std::string rules_locale)
    : icu_(std::make_unique<Icu>()), rules_locale_(std::move(rules_locale)) {
  // Both early returns below leave this table as it is, so it must already hold a valid answer for
  // each number.
  table_.fill(PluralCategory::Other);
  if (rules_locale_.empty()) {
    categories_.emplace_back(PluralCategory::Other, 0);
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  icu_->rules.reset(icu::PluralRules::forLocale(icu::Locale(rules_locale_.c_str()), status));
  if (U_FAILURE(status)) {
    icu_->rules.reset();
    categories_.emplace_back(PluralCategory::Other, 0);
    return;
  }
  // Runs only once icu_->rules is set, since SelectUncached reads it. The sample search below
  // reads the finished table.
  for (std::uint64_t n = 0; n < kTableSize; ++n) table_[n] = SelectUncached(n);

  std::unique_ptr<icu::StringEnumeration> keywords(icu_->rules->getKeywords(status));
  while (U_SUCCESS(status) && keywords) {
    const icu::UnicodeString* keyword = keywords->snext(status);
    if (!keyword || U_FAILURE(status)) break;
    PluralCategory category = FromKeyword(*keyword);
    std::optional<std::int64_t> sample;
    // Takes the smallest number of the category: in English 1 for "one" and 0 for "other".
    for (std::uint64_t n = 0; n < kTableSize && !sample; ++n)
      if (table_[n] == category) sample = static_cast<std::int64_t>(n);
    if (!sample) {
      // Categories of large numbers only (French "many" is 1 000 000): ICU's own samples.
      double samples[16];
      UErrorCode sample_status = U_ZERO_ERROR;
      int32_t count = icu_->rules->getSamples(*keyword, samples, 16, sample_status);
      // Only whole samples that fit are taken: 1.5 fails the floor test, and below 9e15 a double
      // still holds whole numbers exactly. Selecting again confirms that the number as an integer
      // falls in this category.
      for (int32_t i = 0; U_SUCCESS(sample_status) && i < count && !sample; ++i)
        if (samples[i] >= 0 && samples[i] < 9e15 && std::floor(samples[i]) == samples[i] &&
            SelectUncached(static_cast<std::uint64_t>(samples[i])) == category)
          sample = static_cast<std::int64_t>(samples[i]);
    }
    // A category without a whole-number sample applies to fractions only; counts never reach it.
    if (sample) categories_.emplace_back(category, *sample);
  }
  // ICU hands out keywords in an order of its own; sorting makes the result independent of it.
  std::sort(categories_.begin(), categories_.end());
}

PluralRules::~PluralRules() = default;

PluralCategory PluralRules::SelectUncached(std::uint64_t n) const {
  if (!icu_->rules) return PluralCategory::Other;
  return FromKeyword(icu_->rules->select(static_cast<double>(n)));
}

// When neither the name nor a parent has rules, the key stays empty and callers share the instance
// that answers "other" for everything, so the result is not null.
std::shared_ptr<const PluralRules> PluralRules::For(std::string_view name, const LocaleDatabase* database) {
  // The first of the locale and its parents that ICU has rules for. Parent walks follow
  // validated, loop-free chains; the bound only guards an unvalidated database.
  std::string rules_locale;
  std::string_view current = name;
  for (int step = 0; step < 32 && !current.empty(); ++step) {
    if (std::optional<icu::Locale> locale = ToIcuLocale(current)) {
      rules_locale = IcuRulesLocale(*locale);
      if (!rules_locale.empty()) break;
    }
    if (!database) break;
    const Locale::TextView parent = (*database)[current].Parent();
    if (!parent || parent->empty()) break;
    current = *parent;
  }
  static std::mutex rules_mutex;
  static std::map<std::string, std::shared_ptr<const PluralRules>, std::less<>> rules;
  // The lock is held while a missing entry is built, so two threads cannot both construct rules
  // for one locale. The key is the rules locale, so "fr" and "fr-CA" share an object if both
  // resolve to "fr".
  std::lock_guard lock(rules_mutex);
  auto it = rules.find(rules_locale);
  if (it == rules.end()) it = rules.emplace(rules_locale, std::make_shared<PluralRules>(rules_locale)).first;
  return it->second;
}

std::optional<PluralCategory> ParsePluralCategory(std::string_view name) {
  // The index becomes the enum value, so kPluralCategoryNames must list the names in the order of
  // PluralCategory.
  for (std::size_t i = 0; i < kPluralCategoryNames.size(); ++i)
    if (kPluralCategoryNames[i] == name) return static_cast<PluralCategory>(i);
  return std::nullopt;
}

void SubstituteCount(std::string& text, std::string_view locale, std::int64_t n) {
  std::size_t at = text.find("{0}");
  if (at == std::string::npos) return;
  std::string number;
  AppendFormattedCount(locale, n, number);
  // The search resumes behind the inserted number, so inserted text is not scanned again: "{0} of
  // {0}" with 5 becomes "5 of 5".
  for (; at != std::string::npos; at = text.find("{0}", at + number.size())) text.replace(at, 3, number);
}

void AppendFormattedCount(std::string_view name, std::int64_t n, std::string& out) {
  static std::map<std::string, std::optional<icu::number::LocalizedNumberFormatter>, std::less<>> formatters;
  std::lock_guard lock(cache_mutex);
  auto it = formatters.find(name);
  if (it == formatters.end()) {
    std::optional<icu::number::LocalizedNumberFormatter> formatter;
    if (std::optional<icu::Locale> locale = ToIcuLocale(name))
      formatter = icu::number::NumberFormatter::withLocale(*locale);
    // A name ICU cannot parse is stored as an empty optional, so it is not parsed again on the
    // next call.
    it = formatters.emplace(std::string(name), std::move(formatter)).first;
  }
  if (it->second) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = it->second->formatInt(n, status).toString(status);
    if (U_SUCCESS(status)) {
      text.toUTF8String(out);
      return;
    }
  }
  // Reached when there is no formatter or when formatting failed; nothing has been appended to
  // `out` by then.
  out += std::to_string(n);
}

}  // namespace Brambleworks::Localization
