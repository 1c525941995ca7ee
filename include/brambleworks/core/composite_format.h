#pragma once

// Composite format texts: literal text with numbered placeholders "{0}", "{1}", an optional
// width "{0,8}" / "{0,-8}" (right / left aligned) and an optional format specifier "{0:0.00}",
// with "{{" and "}}" for literal braces.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "brambleworks/core/format_arg.h"

namespace Brambleworks::Common {

/// Widths at or above this make a placeholder malformed (bounds the text one placeholder makes).
inline constexpr int kMaxFormatWidth = 10000;

/// The formatted text, or nullopt when `format` is malformed: an unmatched brace, a placeholder
/// that is not "{index[,width][:specifier]}", an index with no argument, or a number's specifier
/// that is not valid.
std::optional<std::string> TryCompositeFormat(std::string_view format, std::span<const FormatArg> args);

/// The formatted text; a malformed `format` is returned exactly as it is, so a broken message
/// still reaches its reader and nothing throws.
std::string CompositeFormat(std::string_view format, std::span<const FormatArg> args);

/// CompositeFormat over any values (see MakeFormatArg for their text forms).
template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return CompositeFormat(format, {});
  } else {
    const FormatArg converted[] = {MakeFormatArg(args)...};
    return CompositeFormat(format, converted);
  }
}

}  // namespace Brambleworks::Common
