#pragma once

// The engine's JSON reader: one small adapter over simdjson, so that every loader (scene files,
// locale tables, scripts' data) reads JSON the same way and reports faults the same way. (The
// locale table's loader first tries a valid table in one pass of simdjson's On-Demand reader, and
// reads through here whatever that pass does not take, to decide on it and report it.)
// Writing JSON goes through the library (nlohmann::json), behind json::Writer in headers.

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine::json {

enum class Type { Null, Bool, Number, String, Array, Object };

/// "null", "a boolean", "a number", "a string", "an array", "an object": for error messages.
std::string_view type_phrase(Type type);

/// A read-only view of one value inside a Document; cheap to copy; valid while the Document lives.
/// A default-constructed Value reads as null.
class Value {
 public:
  Value() = default;
  explicit Value(simdjson::dom::element element) : element_(element), present_(true) {}

  Type type() const;
  bool is_null() const { return !present_ || element_.is_null(); }
  /// The text of a string value; nullopt for any other type. Views into the Document.
  // The two readers every loader calls per member stay inline.
  std::optional<std::string_view> string() const {
    std::string_view out;
    if (!present_ || element_.get_string().get(out) != simdjson::SUCCESS) return std::nullopt;
    return out;
  }
  /// The same, writing the text to `out` and returning whether it was a string: for loaders that
  /// read many texts straight into their own records.
  bool get_string(std::string_view& out) const {
    return present_ && element_.get_string().get(out) == simdjson::SUCCESS;
  }
  std::optional<bool> boolean() const {
    bool out = false;
    if (!present_ || element_.get_bool().get(out) != simdjson::SUCCESS) return std::nullopt;
    return out;
  }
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
    simdjson::dom::array array;
    if (!present_ || element_.get_array().get(array) != simdjson::SUCCESS) return;
    for (simdjson::dom::element e : array) f(Value(e));
  }
  /// Calls f(std::string_view key, Value) for each member of an object, in document order.
  template <class F>
  void for_each_member(F&& f) const {
    simdjson::dom::object object;
    if (!present_ || element_.get_object().get(object) != simdjson::SUCCESS) return;
    for (auto field : object) f(std::string_view(field.key), Value(field.value));
  }

 private:
  simdjson::dom::element element_;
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
  std::unique_ptr<simdjson::dom::parser> parser_;
  Value root_;
};

}  // namespace engine::json
