/*
 * Makes test translations out of source text for two made-up locales. FindPseudoLocale matches a
 * name to one of them, and MakePseudoText picks the transformation by the locale's direction:
 * accents, brackets and padding, or a reversal of each line. Both transformations work on the
 * pieces that Units cuts, so placeholders and tags come through unchanged.
 */
#include "brambleworks/core/pseudo_locale.h"

#include <cmath>
#include <vector>

namespace Brambleworks::Localization {

namespace {

// Indexed by the letter's distance from 'a', so the entries must stay in alphabetical order. They
// are strings because each replacement takes several bytes.
constexpr std::string_view kLower[26] = {"á", "ƀ", "ç", "ð", "é", "ƒ", "ĝ", "ĥ", "î", "ĵ", "ķ", "ļ", "ɱ",
                                         "ñ", "ö", "þ", "ǫ", "ŕ", "š", "ţ", "û", "ṽ", "ŵ", "ẋ", "ý", "ž"};
constexpr std::string_view kUpper[26] = {"Å", "Ɓ", "Ç", "Ð", "É", "Ƒ", "Ĝ", "Ĥ", "Î", "Ĵ", "Ķ", "Ļ", "Ṁ",
                                         "Ñ", "Ö", "Þ", "Ǫ", "Ŕ", "Š", "Ţ", "Û", "Ṽ", "Ŵ", "Ẋ", "Ý", "Ž"};
constexpr std::string_view kPadding = "one two three four five six seven eight nine ten";

// The length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Splits `text` into units: one character, a whole placeholder "{...}" or a whole tag "<...>".
std::vector<std::string_view> Units(std::string_view text) {
  std::vector<std::string_view> units;
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    std::size_t length = SequenceLength(static_cast<unsigned char>(c));
    if (c == '{' || c == '<') {
      std::size_t close = text.find(c == '{' ? '}' : '>', i + 1);
      std::size_t next_open = text.find(c, i + 1);
      // An opener is taken whole only if its closer comes before another opener of the same kind.
      // In "{a{b}" the first brace is a unit by itself, then come "a" and "{b}".
      if (close != std::string_view::npos && (next_open == std::string_view::npos || next_open > close))
        length = close + 1 - i;
    }
    // A multi-byte sequence cut off at the end of the text would otherwise reach past it.
    length = std::min(length, text.size() - i);
    units.push_back(text.substr(i, length));
    i += length;
  }
  return units;
}

// A lone "{" or "<" has size 1 and so counts as an ordinary character, which BidiPseudoText
// mirrors.
bool IsWhole(std::string_view unit) {
  return unit.size() > 1 && (unit.front() == '{' || unit.front() == '<');
}

std::string_view Mirrored(std::string_view unit) {
  static constexpr std::string_view kPairs[][2] = {
      {"(", ")"}, {"[", "]"}, {"{", "}"}, {"<", ">"}, {"«", "»"}};
  for (const auto& pair : kPairs) {
    if (unit == pair[0]) return pair[1];
    if (unit == pair[1]) return pair[0];
  }
  return unit;
}

}  // namespace

const Locale& AccentedPseudoLocale() {
  static const Locale locale("en-XA", std::string("English (Pseudo-Accents)"),
                             std::string("Éñĝļîšĥ (Þšéûðö-Åççéñţš)"), false, std::string("en"),
                             std::string("eng"), false);
  return locale;
}

const Locale& BidiPseudoLocale() {
  static const Locale locale("ar-XB", std::string("Arabic (Pseudo-Bidi)"),
                             std::string("Arabic (Pseudo-Bidi)"), false, std::string("ar"),
                             std::string("ara"), true);
  return locale;
}

// The result points to a function-local static, so it stays valid and is not the caller's to free.
const Locale* FindPseudoLocale(std::string_view name) {
  for (const Locale* locale : {&AccentedPseudoLocale(), &BidiPseudoLocale()})
    if (Locale::NormalizeLocaleName(name) == locale->NormalizedName()) return locale;
  return nullptr;
}

std::string AccentedPseudoText(std::string_view text) {
  // Empty text stays empty instead of becoming "[]".
  if (text.empty()) return {};
  std::string out = "[";
  std::size_t characters = 0;
  for (std::string_view unit : Units(text)) {
    ++characters;
    char c = unit.front();
    if (unit.size() == 1 && c >= 'a' && c <= 'z')
      out += kLower[c - 'a'];
    else if (unit.size() == 1 && c >= 'A' && c <= 'Z')
      out += kUpper[c - 'A'];
    else
      out += unit;
  }
  // Brackets and padding together make the text about 40% longer, as long translations are.
  auto extra = static_cast<std::size_t>(std::ceil(static_cast<double>(characters) * 0.4));
  // The 3 stands for the two brackets and the space before the padding. Ten characters give extra
  // 4 and padding 1, 14 in all; four give extra 2 and get brackets only. A placeholder counts as
  // one character.
  std::size_t padding = extra > 3 ? extra - 3 : 0;
  if (padding > 0) {
    std::string words;
    while (words.size() < padding) (words += kPadding) += ' ';
    words.resize(padding);
    while (!words.empty() && words.back() == ' ') words.pop_back();
    (out += ' ') += words;
  }
  out += ']';
  return out;
}

// Reverses the units within each line but keeps the lines in order, so "Hi {0}!" becomes "!{0}
// iH".
std::string BidiPseudoText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::vector<std::string_view> units =
        Units(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    for (auto it = units.rbegin(); it != units.rend(); ++it) out += IsWhole(*it) ? *it : Mirrored(*it);
    // Tested after the last piece is written, so text without a line break is handled too and a
    // final one is kept.
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

void MakePseudoText(const Locale& pseudo, std::string_view text, std::string& out) {
  out = pseudo.IsRTL() ? BidiPseudoText(text) : AccentedPseudoText(text);
}

}  // namespace Brambleworks::Localization
