#include "engine/load_error.h"

namespace engine {

namespace {

std::string describe(const std::string& file, const std::string& json_path, const std::string& expected) {
  std::string text = file + ": ";
  if (!json_path.empty()) text += json_path + ": ";
  return text + "expected " + expected;
}

}  // namespace

LoadError::LoadError(std::string file, std::string json_path, std::string expected)
    : std::runtime_error(describe(file, json_path, expected)),
      file_(std::move(file)),
      json_path_(std::move(json_path)),
      expected_(std::move(expected)) {}

}  // namespace engine
