/*
 * Expands numbered placeholders such as {0,-8:spec} in one left-to-right pass, appending literal
 * runs and argument texts to a single output string. A malformed placeholder, a lone closing brace
 * or a refused argument abandons the whole result rather than leaving a partial one. The strict
 * entry point reports that as an empty optional, and the lenient one falls back to the unformatted
 * input.
 */
#include "brambleworks/core/composite_format.h"

#include <charconv>

namespace Brambleworks::Common {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_spaces(std::string_view text, std::size_t& i) {
  while (i < text.size() && text[i] == ' ') ++i;
}

// Reads decimal digits at `i` into `value` (below `limit`); false when there are none or too many.
bool read_number(std::string_view text, std::size_t& i, int limit, int& value) {
  std::size_t start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  // Nine digits at most keep the value within int, so from_chars cannot overflow; leading zeros
  // count too.
  if (i == start || i - start > 9) return false;
  std::from_chars(text.data() + start, text.data() + i, value);
  return value < limit;
}

}  // namespace

std::optional<std::string> TryCompositeFormat(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out.push_back('}');
        i += 2;
        continue;
      }
      return std::nullopt;
    }
    if (c != '{') {
      std::size_t next = format.find_first_of("{}", i);
      if (next == std::string_view::npos) next = format.size();
      out.append(format.substr(i, next - i));
      i = next;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }
    // A placeholder: {index[,width][:specifier]}
    ++i;
    skip_spaces(format, i);
    int index = 0;
    // The argument count is the limit, so the index is in range below, and with no arguments every
    // placeholder fails.
    if (!read_number(format, i, static_cast<int>(args.size()), index)) return std::nullopt;
    skip_spaces(format, i);
    int width = 0;
    bool left = false;
    if (i < format.size() && format[i] == ',') {
      ++i;
      skip_spaces(format, i);
      if (i < format.size() && format[i] == '-') {
        left = true;
        ++i;
      }
      if (!read_number(format, i, kMaxFormatWidth, width)) return std::nullopt;
      skip_spaces(format, i);
    }
    std::string_view spec;
    if (i < format.size() && format[i] == ':') {
      // The specifier ends at the first brace, so it can hold neither kind; {0:} passes an empty
      // one.
      std::size_t close = format.find_first_of("{}", i + 1);
      if (close == std::string_view::npos || format[close] == '{') return std::nullopt;
      spec = format.substr(i + 1, close - i - 1);
      i = close;
    }
    if (i >= format.size() || format[i] != '}') return std::nullopt;
    ++i;
    // Marks where this argument's text begins, for counting its characters and for inserting
    // right-aligning spaces before it.
    std::size_t start = out.size();
    if (!args[static_cast<std::size_t>(index)].append_to(out, spec)) return std::nullopt;
    if (width == 0) continue;
    // Widths count characters, so a UTF-8 sequence pads as one.
    std::size_t written = 0;
    // Continuation bytes (10xxxxxx) are skipped: a two-byte é under {0,4} counts as one and gets
    // three spaces.
    for (std::size_t k = start; k < out.size(); ++k)
      if ((static_cast<unsigned char>(out[k]) & 0xC0) != 0x80) ++written;
    if (written < static_cast<std::size_t>(width)) {
      std::size_t pad = static_cast<std::size_t>(width) - written;
      if (left)
        out.append(pad, ' ');
      else
        out.insert(start, pad, ' ');
    }
  }
  return out;
}

std::string CompositeFormat(std::string_view format, std::span<const FormatArg> args) {
  if (auto text = TryCompositeFormat(format, args)) return std::move(*text);
  return std::string(format);
}

}  // namespace Brambleworks::Common
