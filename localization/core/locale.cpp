/*
 * Builds locale records that view their texts in shared storage, and the lowercase keys with
 * hashes that make name matching ignore case. Both keys and NormalizeLocaleName try a plain ASCII
 * pass first and turn to ICU only when a byte is outside ASCII.
 */
#include "brambleworks/core/locale.h"

#include <cstdint>
#include <utility>

#include <unicode/locid.h>
#include <unicode/unistr.h>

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
  // Same order as `views` below, since the two are paired by index.
  const TextView given[] = {name, englishName, nativeName, iso, parent};
  auto owned = std::make_shared<OwnedTexts>();
  std::size_t size = 0;
  for (const TextView& text : given) size += text ? text->size() : 0;
  // The full size must be reserved first: growing `chars` later would move it and leave the
  // earlier views dangling.
  owned->chars.reserve(size);
  TextView* views[] = {&owned->texts.name, &owned->texts.englishName, &owned->texts.nativeName,
                       &owned->texts.iso, &owned->texts.parent};
  for (std::size_t i = 0; i < std::size(given); ++i) {
    // An absent text stays absent instead of becoming an empty one.
    if (!given[i]) continue;
    const std::size_t at = owned->chars.size();
    owned->chars += *given[i];
    *views[i] = std::string_view(owned->chars).substr(at);
  }
  // texts_ points into the allocation that owner_ keeps alive.
  texts_ = &owned->texts;
  owner_ = std::move(owned);
}

std::string Locale::NormalizeLocaleName(std::string_view localeName) {
  std::string out(localeName.size(), '\0');
  if (detail::LowerAscii(localeName, out.data())) return out;
  // Root-locale case mapping: the same result under every process locale and culture (U+0130
  // becomes two code points); invalid UTF-8 reads as U+FFFD.
  out.clear();
  icu::UnicodeString::fromUTF8(icu::StringPiece(localeName.data(), static_cast<int32_t>(localeName.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// With no database, or a name it lacks, the result carries the given name and "_" for the other
// texts.
Locale Locale::FromString(const TextView& str) {
  const LocaleDatabase* database = ServiceDatabaseHook ? ServiceDatabaseHook() : nullptr;
  if (database && database->ContainsLocale(str)) return (*database)[str];
  return Locale(str, "_", "_", false, "_", "_", false);
}

const Locale& EmptyLocale() {
  static const Locale empty;
  return empty;
}

// `out` needs room for text.size() bytes. On false it may be partly written, so callers must
// discard it.
bool detail::LowerAscii(std::string_view text, char* out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) return false;
    out[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  return true;
}

// view_ refers to this object's own buffer_ or long_; text that fits and is ASCII needs no
// allocation.
NormalizedKey::NormalizedKey(std::string_view text) {
  if (text.size() <= sizeof buffer_ && detail::LowerAscii(text, buffer_)) {
    view_ = std::string_view(buffer_, text.size());
  } else {
    long_ = Locale::NormalizeLocaleName(text);
    view_ = long_;
  }
  // Hashed after lowering, so "EN-us" and "en-US" get the same hash.
  hash_ = detail::TextIndex::Hash(view_);
}

}  // namespace Brambleworks::Localization
