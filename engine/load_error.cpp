#include "engine/load_error.h"

#include <cstdio>

namespace skimlark {

// Control characters (a newline in a JSON key or an object name, say) are written as escapes,
// so that the message stays the one line the programs print.
std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out;
}

namespace {

std::string describe(const std::string& file, const std::string& json_path, const std::string& expected) {
  std::string text = file + ": ";
  if (!json_path.empty()) text += json_path + ": ";
  return escape_controls(text + "expected " + expected);
}

}  // namespace

LoadError::LoadError(std::string file, std::string json_path, std::string expected)
    : std::runtime_error(describe(file, json_path, expected)),
      file_(std::move(file)),
      json_path_(std::move(json_path)),
      expected_(std::move(expected)) {}

}  // namespace skimlark
