/*
 * Builds locale records and the lower-cased keys by which they are compared and looked up. ASCII
 * names are folded byte by byte and others go through ICU, so equal names get equal keys by either
 * route. FromString turns a name into a record through the service's database when there is one.
 */
#include "localization/locale.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <utility>

#include "localization/locale_database.h"

namespace Brambleworks::Localization {

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Root-locale case mapping: the same result under every process locale and culture. Invalid
// UTF-8 becomes U+FFFD rather than failing.
std::string UnicodeLower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

}  // namespace

// The parameters take `parent` before `iso`, while the members are initialised the other way
// round. Both have the same type, so swapped arguments would still compile.
Locale::Locale(OptionalText name, OptionalText englishName, OptionalText nativeName, bool isNeutral,
               OptionalText parent, OptionalText iso, bool isRTL)
    : name(std::move(name)),
      englishName(std::move(englishName)),
      nativeName(std::move(nativeName)),
      iso(std::move(iso)),
      parent(std::move(parent)),
      isRTL(isRTL),
      isNeutral(isNeutral) {}

namespace {
// Keeps a null text null instead of turning it into an empty string.
OptionalText Copied(const Locale::TextView& text) {
  return text ? OptionalText(std::in_place, *text) : OptionalText();
}
}  // namespace

Locale::Locale(CopyTexts, TextView name, TextView englishName, TextView nativeName, bool isNeutral,
               TextView parent, TextView iso, bool isRTL)
    : name(Copied(name)),
      englishName(Copied(englishName)),
      nativeName(Copied(nativeName)),
      iso(Copied(iso)),
      parent(Copied(parent)),
      isRTL(isRTL),
      isNeutral(isNeutral) {}

// Null and empty names share the empty key.
std::string Locale::NormalizeLocaleName(const OptionalText& localeName) {
  return localeName ? NormalizeLocaleName(std::string_view(*localeName)) : std::string();
}

std::string Locale::NormalizeLocaleName(std::string_view localeName) {
  // ASCII text, the usual form of a locale name, skips the conversion to UTF-16 and back: "EN-us"
  // becomes "en-us" directly.
  if (!IsAscii(localeName)) return UnicodeLower(localeName);
  std::string out(localeName);
  std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
  return out;
}

Locale Locale::FromString(const OptionalText& str) {
  // Both the hook and the database it returns may be null; either way the placeholder record below
  // is used.
  const LocaleDatabase* database = ServiceDatabaseHook ? ServiceDatabaseHook() : nullptr;
  if (database && database->ContainsLocale(str)) return (*database)[str];
  // An unknown name still yields a record: it keeps the name as given and has "_" for the other
  // texts.
  return Locale(str, "_", "_", false, "_", "_", false);
}

const Locale& EmptyLocale() {
  static const Locale empty;
  return empty;
}

// The view points into this object's own storage, so it must not be used after the key is gone.
NormalizedKey::NormalizedKey(std::string_view text) {
  // Lower-casing ASCII never changes the length, so the size can be checked beforehand. Other text
  // may grow when folded and therefore goes to the string.
  if (text.size() <= kInline && IsAscii(text)) {
    std::transform(text.begin(), text.end(), buffer_, AsciiLower);
    view_ = std::string_view(buffer_, text.size());
  } else {
    long_ = Locale::NormalizeLocaleName(text);
    view_ = long_;
  }
}

}  // namespace Brambleworks::Localization
