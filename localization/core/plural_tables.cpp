/*
 * Answers plural categories and writes counts from generated tables, without calling ICU. A locale
 * name is matched to its entry, or to the entry of a shorter name, and that entry gives the index
 * of a rule set and of a number format. Select runs the rules of the set in order, and Condition
 * evaluates the text of each rule directly against the number, parsing it anew on each call.
 * AppendCount builds the digits, signs and group separators from the format.
 */
#include "plural_tables.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

namespace Brambleworks::Localization::PluralTables {

namespace {

struct PluralRule {
  const char* category;
  const char* condition;  // CLDR's syntax: "n % 10 = 1 and n % 100 != 11 or n = 0"
};
struct RuleSet {
  int first, last;  // kRules[first, last)
};
struct NumberFormat {
  const char* digits[10];
  const char* minus_prefix;
  const char* minus_suffix;
  const char* separator;
  int primary, secondary, minimum;  // group sizes from the right; grouping from primary + minimum digits
};
struct LocaleEntry {
  const char* name;
  const char* rules_locale;
  int set, format;
};

#include "plural_tables.inc"

const LocaleEntry* entry_for(std::string_view name) {
  for (;;) {
    // The binary search needs kLocales sorted by name in plain byte order; an entry out of order
    // could be missed.
    auto it = std::lower_bound(
        std::begin(kLocales), std::end(kLocales), name,
        [](const LocaleEntry& e, std::string_view n) { return std::string_view(e.name) < n; });
    // lower_bound gives the first entry not less than the name, which may be a different one, so
    // equality is checked before use.
    if (it != std::end(kLocales) && std::string_view(it->name) == name) return &*it;
    std::size_t dash = name.rfind('-');
    if (dash == std::string_view::npos) return nullptr;
    name = name.substr(0, dash);
  }
}

// A condition for a whole number: every operand but n and i (the number itself) is 0.
class Condition {
 public:
  Condition(std::string_view text, std::uint64_t n) : text_(text), n_(n) {}

  // Evaluates "or" over groups of "and". For "n % 10 = 1 and n % 100 != 11 or n = 0", 21 passes
  // both parts of the first group and holds; 11 fails the second part and is not 0, so it does
  // not.
  bool holds() {
    bool any = false;
    do {
      bool all = true;
      // relation() stands left of && so that it runs even after a false part: it also moves at_
      // past its text, and skipping it would leave the parser in the wrong place.
      do all = relation() && all;
      while (word("and"));
      any = any || all;
    } while (word("or"));
    return any;
  }

 private:
  void spaces() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  // Consumes `w` only on a match, so callers can try alternatives one after another from the same
  // position.
  bool word(std::string_view w) {
    spaces();
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  std::uint64_t number() {
    spaces();
    std::uint64_t value = 0;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
      value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
    return value;
  }
  bool relation() {
    spaces();
    const char operand = at_ < text_.size() ? text_[at_++] : 'n';
    std::uint64_t value = operand == 'n' || operand == 'i' ? n_ : 0;
    if (word("%") || word("mod")) {
      std::uint64_t modulus = number();
      // A modulus of 0, which number() also returns when no digits follow, leaves the value alone
      // instead of dividing by zero.
      value = modulus ? value % modulus : value;
    }
    bool negated = false;
    if (word("!=")) {
      negated = true;
    } else if (!word("=")) {
      // Accepts the word forms as well: "is", "is not", "in", "not in" and "within". With whole
      // numbers "in" and "within" mean the same, so which one was read does not matter.
      if (word("is"))
        negated = word("not");
      else if (word("not"))
        negated = true;
      (void)(word("in") || word("within"));
    }
    bool match = false;
    // Reads a list such as "2..4,6", where a single number is a range of one. The value 3 matches
    // through 2..4; with "!=" the result for the whole list is inverted.
    do {
      std::uint64_t low = number(), high = low;
      if (word("..")) high = number();
      match = match || (value >= low && value <= high);
    } while (word(","));
    return match != negated;
  }

  std::string_view text_;
  std::uint64_t n_;
  std::size_t at_ = 0;
};

}  // namespace

int RuleSetFor(std::string_view name, std::string& rules_locale) {
  const LocaleEntry* entry = entry_for(name);
  // An entry may have a number format but no rules, marked by a negative set.
  if (!entry || entry->set < 0) {
    rules_locale.clear();
    return -1;
  }
  rules_locale = entry->rules_locale;
  return entry->set;
}

int RuleSetOfRulesLocale(std::string_view rules_locale) {
  // A linear scan, because the table is sorted by `name` and not by `rules_locale`.
  for (const LocaleEntry& e : kLocales)
    if (e.set >= 0 && rules_locale == e.rules_locale) return e.set;
  return -1;
}

PluralCategory Select(int set, std::uint64_t n) {
  // ICU takes the count as a double: beyond 2^53 it answers for the nearest double. From 2^63 on
  // (INT64_MIN and INT64_MAX as doubles) its whole part overflows and its answers follow no rule;
  // these say "other".
  if (n > (std::uint64_t{1} << 53)) {
    // 2^53 + 1 becomes 2^53 here. The bound is tested before the cast back, since the largest
    // inputs round to 2^64, which uint64_t cannot hold.
    const double rounded = static_cast<double>(n);
    if (rounded >= 9223372036854775808.0) return PluralCategory::Other;
    n = static_cast<std::uint64_t>(rounded);
  }
  if (set < 0 || set >= static_cast<int>(std::size(kRuleSets))) return PluralCategory::Other;
  // The first rule that holds wins, so the order within a set matters. "Other" needs no
  // evaluation, being the answer when nothing else holds.
  for (int i = kRuleSets[set].first; i < kRuleSets[set].last; ++i) {
    const std::optional<PluralCategory> category = ParsePluralCategory(kRules[i].category);
    if (category && *category != PluralCategory::Other && Condition(kRules[i].condition, n).holds())
      return *category;
  }
  return PluralCategory::Other;
}

void AppendCount(std::string_view name, std::int64_t n, std::string& out) {
  const LocaleEntry* entry = entry_for(name);
  if (!entry) {
    out += std::to_string(n);
    return;
  }
  const NumberFormat& f = kFormats[entry->format];
  // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude of 2^63 does not fit
  // in int64_t.
  const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const std::string digits = std::to_string(magnitude);
  const int count = static_cast<int>(digits.size());
  if (n < 0) out += f.minus_prefix;
  // With primary 3 and minimum 2, 1234 stays ungrouped because it has fewer than 5 digits, while
  // 12345 is grouped.
  const bool grouped = f.primary > 0 && count >= f.primary + f.minimum;
  for (int i = 0; i < count; ++i) {
    out += f.digits[digits[static_cast<std::size_t>(i)] - '0'];
    const int right = count - 1 - i;  // digits still to come
    // A separator follows when the digits still to come fill the primary group plus whole
    // secondary groups. With sizes 3 and 2, 1234567 gets one at 5 and at 3 digits remaining:
    // 12,34,567. A format that groups needs a nonzero secondary size.
    if (grouped && right > 0 && right >= f.primary && (right - f.primary) % f.secondary == 0)
      out += f.separator;
  }
  if (n < 0) out += f.minus_suffix;
}

}  // namespace Brambleworks::Localization::PluralTables
