#pragma once

// The engine's JSON reader: one small adapter over simdjson, so that every loader above the
// engine (scene files, the game's settings, scripts' data) reads JSON the same way and reports
// faults the same way. The library stays behind this header: a Value is an opaque handle into
// its Document.
// Writing JSON goes through the library (nlohmann::json), behind json::Writer in headers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace skimlark::json {

enum class Type { Null, Bool, Number, String, Array, Object };

/// "null", "a boolean", "a number", "a string", "an array", "an object": for error messages.
std::string_view type_phrase(Type type);

/// A read-only view of one value inside a Document; cheap to copy; valid while the Document lives.
/// A default-constructed Value reads as null.
class Value {
 public:
  Value() = default;

  Type type() const;
  bool is_null() const;
  /// The text of a string value; nullopt for any other type. Views into the Document.
  std::optional<std::string_view> string() const {
    std::string_view out;
    if (!get_string(out)) return std::nullopt;
    return out;
  }
  /// The same, writing the text to `out` and returning whether it was a string: for loaders that
  /// read many texts straight into their own records.
  bool get_string(std::string_view& out) const;
  std::optional<bool> boolean() const;
  /// Any number as a double; nullopt for any other type.
  std::optional<double> number() const;
  /// A number that is a whole number and fits; nullopt otherwise.
  std::optional<std::int64_t> integer() const;
  /// Elements of an array or members of an object; 0 for anything else.
  std::size_t size() const;
  /// Element `i` of an array (precondition: an array with more than `i` elements).
  Value at(std::size_t i) const;
  /// The member `key` of an object; nullopt when absent or when this is not an object.
  std::optional<Value> find(std::string_view key) const;

  /// Calls f(Value) for each element of an array, in order; nothing for other types.
  template <class F>
  void for_each_element(F&& f) const {
    each_element(&f,
                 [](void* fn, Value element) { (*static_cast<std::remove_reference_t<F>*>(fn))(element); });
  }
  /// Calls f(std::string_view key, Value) for each member of an object, in document order.
  template <class F>
  void for_each_member(F&& f) const {
    each_member(&f, [](void* fn, std::string_view key, Value value) {
      (*static_cast<std::remove_reference_t<F>*>(fn))(key, value);
    });
  }

 private:
  friend struct Access;
  void each_element(void* fn, void (*visit)(void*, Value)) const;
  void each_member(void* fn, void (*visit)(void*, std::string_view, Value)) const;

  // The library's own handle of the value (a document and a place in it), copied in and out.
  alignas(void*) unsigned char handle_[2 * sizeof(void*)] = {};
  bool present_ = false;
};

/// Where and why a text failed to parse.
struct ParseFailure {
  std::size_t line = 0;    ///< 1-based; 0 when the reader could not tell
  std::size_t column = 0;  ///< 1-based; 0 when the reader could not tell
  std::string reason;
  /// "line L, column C: REASON" (or just the reason when the place is unknown).
  std::string describe() const;
};

/// An owned, parsed JSON text.
class Document {
 public:
  Document();
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  /// Parses `text`; on failure fills `failure` and returns nullopt. Never throws.
  static std::optional<Document> try_parse(std::string_view text, ParseFailure* failure);
  /// Parses `text`; on failure throws LoadError naming `file` and the place of the fault.
  static Document parse(std::string_view text, const std::string& file);

  Value root() const { return root_; }

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
  Value root_;
};

}  // namespace skimlark::json
