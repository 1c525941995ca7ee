#pragma once

// Writing JSON: a small writer over the JSON library's tree, so that the headers that say how a
// value is written (the field traits) do not pull the library into every file that includes them.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace skimlark::json {

/// Writes one JSON value in place: the root, a member or an element of a tree being built.
/// Cheap to copy; valid while the tree lives. Each call replaces what the value held.
class Writer {
 public:
  explicit Writer(nlohmann::ordered_json& target) : target_(&target) {}

  void null() const;
  void boolean(bool value) const;
  void integer(std::int64_t value) const;
  void number(double value) const;
  void string(std::string_view text) const;
  /// An array of numbers: a vector's or a colour's components.
  void numbers(std::initializer_list<float> values) const;
  /// Makes the value an empty array; each element() then appends one and returns its writer.
  void array() const;
  Writer element() const;
  /// Makes the value an empty object; each member(key) then adds one and returns its writer.
  void object() const;
  Writer member(std::string_view key) const;

  /// The value being written, for code that builds the rest of the tree with the library.
  nlohmann::ordered_json& target() const { return *target_; }

 private:
  nlohmann::ordered_json* target_;
};

}  // namespace skimlark::json
