#include "brambleworks/core/locale.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include <unicode/ustring.h>

#include "brambleworks/core/locale_database.h"
#include "locale_storage.h"

namespace Brambleworks::Localization {

namespace {
// The texts of a record of its own and the characters they view, in one allocation with its count.
struct OwnedTexts {
  Locale::Texts texts;
  std::string chars;
};
}  // namespace

Locale::Locale(TextView name, TextView englishName, TextView nativeName, bool isNeutral, TextView parent,
               TextView iso, bool isRTL)
    : isRTL(isRTL), isNeutral(isNeutral) {
  const TextView given[] = {name, englishName, nativeName, iso, parent};
  auto owned = std::make_shared<OwnedTexts>();
  std::size_t size = 0;
  for (const TextView& text : given) size += text ? text->size() : 0;
  owned->chars.reserve(size);
  TextView* views[] = {&owned->texts.name, &owned->texts.englishName, &owned->texts.nativeName,
                       &owned->texts.iso, &owned->texts.parent};
  for (std::size_t i = 0; i < std::size(given); ++i) {
    if (!given[i]) continue;
    const std::size_t at = owned->chars.size();
    owned->chars += *given[i];
    *views[i] = std::string_view(owned->chars).substr(at);
  }
  texts_ = &owned->texts;
  owner_ = std::move(owned);
}

namespace {

// Lower-cases `text` with the root locale's case mapping (U+0130 becomes two code points, so the
// size is asked first); invalid UTF-8 reads as U+FFFD.
std::string LowerCaseRoot(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  std::u16string wide(text.size(), u'\0');
  u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::string();
  wide.resize(static_cast<std::size_t>(length));
  std::u16string lower(wide.size(), u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), wide.data(),
                          static_cast<int32_t>(wide.size()), "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    lower.assign(static_cast<std::size_t>(length), u'\0');
  }
  if (U_FAILURE(status)) return std::string();
  lower.resize(static_cast<std::size_t>(length));
  std::string out(lower.size() * 3, '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, lower.data(),
              static_cast<int32_t>(lower.size()), &status);
  if (U_FAILURE(status)) return std::string();
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace

std::string Locale::NormalizeLocaleName(std::string_view localeName) {
  std::string out(localeName.size(), '\0');
  if (detail::LowerSimpleText(localeName, out.data())) return out;
  // Root-locale case mapping: the same result under every process locale and culture.
  return LowerCaseRoot(localeName);
}

Locale Locale::FromString(const TextView& str) {
  const LocaleDatabase* database = ServiceDatabaseHook ? ServiceDatabaseHook() : nullptr;
  if (database && database->ContainsLocale(str)) return (*database)[str];
  return Locale(str, "_", "_", false, "_", "_", false);
}

const Locale& EmptyLocale() {
  static const Locale empty;
  return empty;
}

namespace {
// A group of ASCII characters (every byte below 0x80) in lower case: a byte is upper case when
// adding 0x80 - 'A' sets its high bit and adding 0x80 - 'Z' - 1 does not; no byte below 0x80
// carries into the next.
template <class Group>
Group LowerAsciiGroup(Group group) {
  constexpr Group kOnes = static_cast<Group>(0x0101010101010101u);
  constexpr Group kHigh = kOnes * 0x80;
  const Group upper = (group + (0x80 - 'A') * kOnes) & ~(group + (0x80 - 'Z' - 1) * kOnes) & kHigh;
  return group | upper >> 2;
}
// Whether every byte of the group is ASCII.
template <class Group>
bool IsAsciiGroup(Group group) {
  return !(group & static_cast<Group>(0x8080808080808080u));
}

// Any text of ASCII and Latin-1 characters: whole ASCII words, then character by character. (What
// LowerSimpleText hands over holds a character that is not ASCII, so no shorter group of ASCII
// is worth a test here.)
bool LowerLatinText(std::string_view text, char* out, std::uint64_t* hash) {
  std::size_t i = 0;
  // The words lowered here are hashed as they are written; the rest after the last loop.
  std::uint64_t wordsHash = detail::TextIndex::Start(text.size());
  // Eight ASCII characters at a time.
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (!IsAsciiGroup(word)) break;
    word = LowerAsciiGroup(word);
    std::memcpy(out + i, &word, 8);
    wordsHash = detail::TextIndex::Mix(wordsHash, word);
  }
  const std::size_t hashed = i;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out[i++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
      continue;
    }
    // Latin-1 (U+0080 to U+00FF, lead byte 0xC2 or 0xC3): the capitals U+00C0 to U+00DE, but
    // U+00D7, lower-case to the character 0x20 above; every other one is its own lower case.
    if ((c != 0xC2 && c != 0xC3) || i + 1 >= text.size()) return false;
    auto next = static_cast<unsigned char>(text[i + 1]);
    if (next < 0x80 || next > 0xBF) return false;
    if (c == 0xC3 && next <= 0x9E && next != 0x97) next += 0x20;
    out[i] = static_cast<char>(c);
    out[i + 1] = static_cast<char>(next);
    i += 2;
  }
  if (hash) *hash = detail::TextIndex::Continue(wordsHash, out + hashed, text.size() - hashed);
  return true;
}

}  // namespace

bool detail::LowerSimpleText(std::string_view text, char* out, std::uint64_t* hash) {
  // ASCII text takes one path for its size, without a test per character: keys are mostly a few
  // characters long, of many sizes, and the tests of a general loop were most of the cost.
  const char* in = text.data();
  const std::size_t size = text.size();
  std::uint64_t lowered = detail::TextIndex::Start(size);
  if (size >= 8) {
    // Whole words, then the last eight characters, which overlap the last whole word unless the
    // size is a multiple of eight; the bytes past that word are the hash's tail word.
    std::uint64_t word;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::memcpy(&word, in + i, 8);
      if (!IsAsciiGroup(word)) return LowerLatinText(text, out, hash);
      word = LowerAsciiGroup(word);
      std::memcpy(out + i, &word, 8);
      lowered = detail::TextIndex::Mix(lowered, word);
    }
    if (i < size) {
      std::memcpy(&word, in + size - 8, 8);
      if (!IsAsciiGroup(word)) return LowerLatinText(text, out, hash);
      word = LowerAsciiGroup(word);
      std::memcpy(out + size - 8, &word, 8);
      lowered = detail::TextIndex::Mix(lowered, word >> (8 * (8 - (size - i))));
    }
  } else if (size >= 4) {
    // Two groups of four, which overlap unless the size is eight.
    std::uint32_t low, high;
    std::memcpy(&low, in, 4);
    std::memcpy(&high, in + size - 4, 4);
    if (!IsAsciiGroup(low | high)) return LowerLatinText(text, out, hash);
    low = LowerAsciiGroup(low);
    high = LowerAsciiGroup(high);
    std::memcpy(out, &low, 4);
    std::memcpy(out + size - 4, &high, 4);
    // Hashed from the registers: reading the two overlapping stores back would stall.
    lowered = detail::TextIndex::Mix(lowered, detail::TextIndex::TailOfGroups(low, high, size));
  } else if (size > 0) {
    // The first, middle and last characters are all of them.
    auto at = [in](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(in[i])}; };
    std::uint32_t group = at(0) | at(size / 2) << 8 | at(size - 1) << 16;
    if (!IsAsciiGroup(group)) return LowerLatinText(text, out, hash);
    group = LowerAsciiGroup(group);
    const std::uint64_t first = group & 0xFF, middle = group >> 8 & 0xFF, last = group >> 16;
    out[0] = static_cast<char>(first);
    out[size / 2] = static_cast<char>(middle);
    out[size - 1] = static_cast<char>(last);
    lowered = detail::TextIndex::Mix(lowered, first | middle << (8 * (size / 2)) | last << (8 * (size - 1)));
  }
  if (hash) *hash = lowered;
  return true;
}

NormalizedKey::NormalizedKey(std::string_view text) {
  if (text.size() <= kInline && detail::LowerSimpleText(text, buffer_, &hash_)) {
    view_ = std::string_view(buffer_, text.size());
  } else {
    long_ = Locale::NormalizeLocaleName(text);
    view_ = long_;
    hash_ = detail::TextIndex::Hash(view_);
  }
}

}  // namespace Brambleworks::Localization
