/*
 * Lower-cases UTF-8 text and finds English language names through ICU. ICU answers in UTF-16, so
 * both functions convert its result back to UTF-8. The status is reset before each further call,
 * because ICU functions do nothing when handed a failure. On failure lower_case gives an empty
 * string and english_language_name no value.
 */
#include "engine/internal/unicode.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <cstdint>

namespace skimlark {

std::string lower_case(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // UTF-16 never needs more units than the UTF-8 had bytes, even with a U+FFFD for every bad byte.
  std::u16string wide(text.size(), u'\0');
  u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::string();
  wide.resize(static_cast<std::size_t>(length));
  // Lower-casing may lengthen a text (U+0130 becomes two code points): ask, then convert.
  std::u16string lower(wide.size(), u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), wide.data(),
                          static_cast<int32_t>(wide.size()), "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    // U+0130 alone is 1 unit and needs 2: the first attempt overflows with length 2, the second
    // fits.
    lower.assign(static_cast<std::size_t>(length), u'\0');
  }
  if (U_FAILURE(status)) return std::string();
  lower.resize(static_cast<std::size_t>(length));
  // A UTF-16 unit takes at most 3 bytes in UTF-8; a surrogate pair takes 4 for its two units.
  std::string out(lower.size() * 3, '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, lower.data(),
              static_cast<int32_t>(lower.size()), &status);
  if (U_FAILURE(status)) return std::string();
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> english_language_name(std::string_view code) {
  std::string key(code);
  UChar name[128];
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = uloc_getDisplayLanguage(key.c_str(), "en", name, 128, &status);
  // ICU answers with the code itself (and this warning) when it has no English name.
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0) return std::nullopt;
  char utf8[512];
  std::int32_t utf8_length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(utf8, sizeof utf8, &utf8_length, name, length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return std::string(utf8, static_cast<std::size_t>(utf8_length));
}

}  // namespace skimlark
