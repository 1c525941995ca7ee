// Writes localization/core/plural_tables.inc: ICU's plural rules and the way it writes whole numbers,
// for every built-in locale and every locale ICU has data for, so that a build without ICU (the
// web build) answers as ICU does. Built by the desktop build as gen-plural-tables; see
// tools/README.md for how to rerun it.

#include <unicode/ures.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brambleworks/core/plural_rules.h"
#include "table_locales.h"

namespace L = Brambleworks::Localization;

namespace {

std::string utf8(const UChar* text, int32_t length) {
  std::string out(static_cast<std::size_t>(length) * 3 + 1, '\0');
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written, text, length, &status);
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::string cxx(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    }
  }
  return out + "\"";
}

std::string written(const std::string& name, std::int64_t n) {
  std::string out;
  L::AppendFormattedCount(name, n, out);
  return out;
}

// How a locale writes whole numbers, read back from what ICU writes.
struct Format {
  std::vector<std::string> digits;  // 0..9
  std::string minus_prefix, minus_suffix, separator;
  int primary = 0, secondary = 0, minimum = 1;
  auto key() const {
    return std::tie(digits, minus_prefix, minus_suffix, separator, primary, secondary, minimum);
  }
  bool operator<(const Format& o) const { return key() < o.key(); }
};

Format format_of(const std::string& name) {
  Format f;
  for (int d = 0; d < 10; ++d) f.digits.push_back(written(name, d));
  const std::string minus_one = written(name, -1);
  const std::size_t at = minus_one.find(f.digits[1]);
  f.minus_prefix = minus_one.substr(0, at);
  f.minus_suffix = minus_one.substr(at + f.digits[1].size());
  // Digits and separators of a long number, from the right.
  const std::string text = written(name, 1111111111111111111LL);
  std::vector<int> groups{0};
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, f.digits[1].size(), f.digits[1]) == 0) {
      ++groups.back();
      i += f.digits[1].size();
    } else {
      std::size_t j = i;
      while (j < text.size() && text.compare(j, f.digits[1].size(), f.digits[1]) != 0) ++j;
      if (f.separator.empty()) f.separator = text.substr(i, j - i);
      groups.push_back(0);
      i = j;
    }
  }
  if (groups.size() > 1) {
    f.primary = groups.back();
    f.secondary = groups[groups.size() - 2];
    for (int count = f.primary + 1; count <= 18; ++count) {
      std::int64_t power = 1;
      for (int k = 1; k < count; ++k) power *= 10;
      if (written(name, power).find(f.separator) != std::string::npos) {
        f.minimum = count - f.primary;
        break;
      }
    }
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gen-plural-tables OUTPUT.inc\n";
    return 2;
  }
  const std::set<std::string> names = plural_tables::table_locale_names();

  // The rule sets as ICU's data holds them, without their samples.
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* plurals = ures_openDirect(nullptr, "plurals", &status);
  UResourceBundle* locales = ures_getByKey(plurals, "locales", nullptr, &status);
  UResourceBundle* rules = ures_getByKey(plurals, "rules", nullptr, &status);
  if (U_FAILURE(status)) {
    std::cerr << "gen-plural-tables: cannot read ICU's plural data\n";
    return 1;
  }
  auto rule_set_of = [&](const std::string& icu_locale) {
    std::vector<std::pair<std::string, std::string>> set;
    UErrorCode s = U_ZERO_ERROR;
    int32_t length = 0;
    const UChar* id = ures_getStringByKey(locales, icu_locale.c_str(), &length, &s);
    if (U_FAILURE(s)) return set;
    UResourceBundle* table = ures_getByKey(rules, utf8(id, length).c_str(), nullptr, &s);
    for (int32_t i = 0; U_SUCCESS(s) && i < ures_getSize(table); ++i) {
      const char* key = nullptr;
      const UChar* rule = ures_getStringByIndex(table, i, &length, &s);
      UResourceBundle* item = ures_getByIndex(table, i, nullptr, &s);
      key = ures_getKey(item);
      std::string condition = utf8(rule, length);
      condition = condition.substr(0, condition.find('@'));
      while (!condition.empty() && condition.back() == ' ') condition.pop_back();
      set.emplace_back(key, condition);
      ures_close(item);
    }
    ures_close(table);
    return set;
  };

  std::map<std::vector<std::pair<std::string, std::string>>, int> sets;
  std::map<Format, int> formats;
  struct Entry {
    std::string name, rules_locale;
    int set = -1, format = -1;
  };
  std::vector<Entry> entries;
  for (const std::string& name : names) {
    Entry e{name, L::PluralRules::For(name, nullptr)->RulesLocale()};
    if (!e.rules_locale.empty()) e.set = sets.emplace(rule_set_of(e.rules_locale), sets.size()).first->second;
    e.format = formats.emplace(format_of(name), formats.size()).first->second;
    entries.push_back(e);
  }
  ures_close(rules);
  ures_close(locales);
  ures_close(plurals);

  std::ofstream out(argv[1], std::ios::binary);
  out << "// Generated by gen-plural-tables (tools/plurals) from ICU " << U_ICU_VERSION
      << "; do not edit.\n\n";
  std::vector<const std::vector<std::pair<std::string, std::string>>*> set_list(sets.size());
  for (const auto& [set, index] : sets) set_list[static_cast<std::size_t>(index)] = &set;
  out << "constexpr PluralRule kRules[] = {\n";
  std::vector<int> first(set_list.size() + 1);
  int count = 0;
  for (std::size_t i = 0; i < set_list.size(); ++i) {
    first[i] = count;
    for (const auto& [category, condition] : *set_list[i]) {
      out << "    {" << cxx(category) << ", " << cxx(condition) << "},\n";
      ++count;
    }
  }
  first[set_list.size()] = count;
  out << "};\n\nconstexpr RuleSet kRuleSets[] = {\n";
  for (std::size_t i = 0; i < set_list.size(); ++i)
    out << "    {" << first[i] << ", " << first[i + 1] << "},\n";
  out << "};\n\n";
  std::vector<const Format*> format_list(formats.size());
  for (const auto& [format, index] : formats) format_list[static_cast<std::size_t>(index)] = &format;
  out << "constexpr NumberFormat kFormats[] = {\n";
  for (const Format* f : format_list) {
    out << "    {{";
    for (int d = 0; d < 10; ++d) out << (d ? ", " : "") << cxx(f->digits[static_cast<std::size_t>(d)]);
    out << "}, " << cxx(f->minus_prefix) << ", " << cxx(f->minus_suffix) << ", " << cxx(f->separator) << ", "
        << f->primary << ", " << f->secondary << ", " << f->minimum << "},\n";
  }
  out << "};\n\nconstexpr LocaleEntry kLocales[] = {\n";
  for (const Entry& e : entries)
    out << "    {" << cxx(e.name) << ", " << cxx(e.rules_locale) << ", " << e.set << ", " << e.format
        << "},\n";
  out << "};\n";
  return out ? 0 : 1;
}
