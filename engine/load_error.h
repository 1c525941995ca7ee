#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace skimlark {

/// `text` with its control characters written as escapes (\n, \r, \t, \u001b), so that a
/// message about outside input stays one harmless line on a terminal.
std::string escape_controls(std::string_view text);

/// The one exception the engine raises, only while loading a scene file, an asset or a JSON
/// document. `what()` is "FILE: JSON_PATH: expected WHAT" (or "FILE: WHAT" without a path), one
/// line that the programs print as it is (control characters in it are escaped).
class LoadError : public std::runtime_error {
 public:
  /// `json_path` is like "$.objects[2].components[0].speed2"; empty when the fault has no place.
  LoadError(std::string file, std::string json_path, std::string expected);

  const std::string& file() const { return file_; }
  const std::string& json_path() const { return json_path_; }
  const std::string& expected() const { return expected_; }

 private:
  std::string file_;
  std::string json_path_;
  std::string expected_;
};

}  // namespace skimlark
