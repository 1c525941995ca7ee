#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skimlark {

/// The root-locale (language-independent) lower case of UTF-8 text, with Unicode's full
/// mappings: U+0130 becomes "i" and a combining dot, and a capital sigma at the end of a word
/// becomes the final form. Each invalid UTF-8 sequence becomes U+FFFD. The same result under
/// every process locale.
std::string lower_case(std::string_view text);

/// The English name of a lower-case ISO 639 language code ("fr" -> "French"), none when the code
/// names no language.
std::optional<std::string> english_language_name(std::string_view code);

}  // namespace skimlark
