/*
 * Lower-cases UTF-8 text and finds English language names by binary search in constant tables,
 * which must therefore stay sorted. lower_case decodes the whole text first, since the form of a
 * capital sigma depends on the letters on both sides of it, then maps and encodes one code point
 * at a time. Malformed input becomes U+FFFD on the way in, so it is never copied through.
 */
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>

#include "engine/internal/unicode.h"

namespace engine::unicode_tables {

namespace {

struct CodePointPair {
  char32_t from, to;
};
struct CodePointRange {
  char32_t first, last;
};
struct LanguageName {
  const char* code;
  const char* name;
};

#include "engine/unicode_tables.inc"

constexpr char32_t kReplacement = 0xFFFD;

// The ranges must be sorted and must not overlap. upper_bound finds the first range that starts
// after c, so only the one before it can hold c: with 10-20 and 30-40, c = 25 lands on the second,
// and 25 <= 20 fails.
bool in_ranges(std::span<const CodePointRange> ranges, char32_t c) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](char32_t v, const CodePointRange& r) { return v < r.first; });
  return it != ranges.begin() && c <= std::prev(it)->last;
}

char32_t simple_lower(char32_t c) {
  auto it = std::lower_bound(std::begin(kLower), std::end(kLower), c,
                             [](const CodePointPair& p, char32_t v) { return p.from < v; });
  return it != std::end(kLower) && it->from == c ? it->to : c;
}

// UTF-8 to code points, each maximal invalid subpart (as Unicode recommends, and as ICU
// substitutes) becoming one U+FFFD.
std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  while (i < n) {
    unsigned char b = byte(i);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int more;
    char32_t c;
    // E0 and F0 raise the lower bound to refuse overlong forms; F4 lowers the upper one so that
    // nothing passes U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // C0 and C1 could only begin overlong forms, so they reach the last branch, as do stray
    // continuation bytes and F5 to FF.
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, c = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, c = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool valid = true;
    for (int k = 0; k < more; ++k, ++j) {
      unsigned char lo = k == 0 ? low : 0x80, hi = k == 0 ? high : 0xBF;
      if (j >= n || byte(j) < lo || byte(j) > hi) {
        valid = false;
        break;
      }
      c = (c << 6) | (byte(j) & 0x3F);
    }
    out.push_back(valid ? c : kReplacement);
    // After an error j is at the offending byte, which is read again as a possible first byte: E2
    // 82 41 gives one U+FFFD, then "A".
    i = j;
  }
  return out;
}

void encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Whether the nearest code point in that direction that is not case-ignorable is cased (a code
// point that is both counts as ignorable, as in ICU).
bool cased_letter_beside(const std::u32string& text, std::size_t at, int direction) {
  // The condition does the stepping, so the letter at `at` itself is skipped both ways. Going
  // back, i is compared with 0 before it is decremented, so the loop ends at the start of the text
  // before a wrapped index could be used.
  for (std::size_t i = at; direction < 0 ? i-- > 0 : ++i < text.size();) {
    if (in_ranges(kCaseIgnorable, text[i])) continue;
    return in_ranges(kCased, text[i]);
  }
  return false;
}

}  // namespace

std::string lower_case(std::string_view text) {
  std::u32string code_points = decode(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    char32_t c = code_points[i];
    if (c == 0x130) {
      // The result is two code points, which the one-to-one pairs of kLower cannot express.
      encode(0x69, out);
      encode(0x307, out);
    } else if (c == 0x3A3 && cased_letter_beside(code_points, i, -1) &&
               !cased_letter_beside(code_points, i, +1)) {
      // A sigma that ends a word: a cased letter before it and none after. A sigma standing alone
      // fails the first test and takes the table's mapping.
      encode(0x3C2, out);
    } else {
      encode(simple_lower(c), out);
    }
  }
  return out;
}

std::optional<std::string> english_language_name(std::string_view code) {
  auto it = std::lower_bound(
      std::begin(kLanguageNames), std::end(kLanguageNames), code,
      [](const LanguageName& l, std::string_view v) { return std::string_view(l.code) < v; });
  // lower_bound gives the first code not less than the wanted one, so equality is still to be
  // checked. The match is exact, including case and any region suffix.
  if (it == std::end(kLanguageNames) || std::string_view(it->code) != code) return std::nullopt;
  return std::string(it->name);
}

}  // namespace engine::unicode_tables
