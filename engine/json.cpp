/*
 * Parses JSON text with simdjson and hands out Values, small handles into the parsed tree that own
 * nothing. A Document owns the parser, whose memory the root and the Values reached from it point
 * into, so the Document must outlive them and the strings read through them. The accessors answer
 * a wrong type or an absent Value with an empty result instead of throwing. When simdjson rejects
 * a text, a second parse with nlohmann finds the line and column, which Document::parse puts into
 * the LoadError it throws.
 */
#include "engine/json.h"

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/load_error.h"

namespace skimlark::json {

// A Value keeps the library's element as bytes: the element is a document pointer and a place,
// trivially copyable, so it goes in and out by copy.
struct Access {
  // The sizes must be equal, since the copies below take the element's size: a larger element
  // would run past handle_.
  static_assert(sizeof(simdjson::dom::element) == sizeof(Value::handle_));
  static_assert(std::is_trivially_copyable_v<simdjson::dom::element>);

  static Value make(simdjson::dom::element element) {
    Value value;
    std::memcpy(value.handle_, &element, sizeof element);
    value.present_ = true;
    return value;
  }
  // Call this on a present Value alone; otherwise the bytes copied out are no element. The
  // accessors test present_ first.
  static simdjson::dom::element element(const Value& value) {
    simdjson::dom::element element;
    std::memcpy(&element, value.handle_, sizeof element);
    return element;
  }
};

namespace {
simdjson::dom::element element_of(const Value& value) { return Access::element(value); }
Value value_of(simdjson::dom::element element) { return Access::make(element); }
}  // namespace

std::string_view type_phrase(Type type) {
  switch (type) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return "a boolean";
    case Type::Number:
      return "a number";
    case Type::String:
      return "a string";
    case Type::Array:
      return "an array";
    case Type::Object:
      return "an object";
  }
  return "null";
}

// An absent Value reports Null just as a JSON null does, so callers that must tell them apart use
// find.
Type Value::type() const {
  if (!present_) return Type::Null;
  switch (element_of(*this).type()) {
    case simdjson::dom::element_type::ARRAY:
      return Type::Array;
    case simdjson::dom::element_type::OBJECT:
      return Type::Object;
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
    case simdjson::dom::element_type::DOUBLE:
      return Type::Number;
    case simdjson::dom::element_type::STRING:
      return Type::String;
    case simdjson::dom::element_type::BOOL:
      return Type::Bool;
    case simdjson::dom::element_type::NULL_VALUE:
      return Type::Null;
  }
  return Type::Null;
}

bool Value::is_null() const { return !present_ || element_of(*this).is_null(); }

// The view points into the parser's own string storage, with escapes already decoded, not into the
// parsed text.
bool Value::get_string(std::string_view& out) const {
  return present_ && element_of(*this).get_string().get(out) == simdjson::SUCCESS;
}

std::optional<bool> Value::boolean() const {
  bool out = false;
  if (!present_ || element_of(*this).get_bool().get(out) != simdjson::SUCCESS) return std::nullopt;
  return out;
}

// Integers are converted too, so those beyond 2^53 may round: 9007199254740993 comes back as
// 9007199254740992.
std::optional<double> Value::number() const {
  if (type() != Type::Number) return std::nullopt;
  double out = 0;
  if (element_of(*this).get_double().get(out) != simdjson::SUCCESS) return std::nullopt;
  return out;
}

std::optional<std::int64_t> Value::integer() const {
  if (!present_) return std::nullopt;
  const simdjson::dom::element element = element_of(*this);
  std::int64_t i = 0;
  if (element.is_int64() && element.get_int64().get(i) == simdjson::SUCCESS) return i;
  double d = 0;
  if (element.is_double() && element.get_double().get(d) == simdjson::SUCCESS) {
    // 2^63 itself does not fit, hence the strict upper bound.
    if (d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
      return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::size_t Value::size() const {
  if (!present_) return 0;
  const simdjson::dom::element element = element_of(*this);
  simdjson::dom::array array;
  if (element.get_array().get(array) == simdjson::SUCCESS) return array.size();
  simdjson::dom::object object;
  if (element.get_object().get(object) == simdjson::SUCCESS) return object.size();
  return 0;
}

// simdjson walks the array from its start to reach `i`, so each_element suits a full pass better.
// An index past the end gives an absent Value.
Value Value::at(std::size_t i) const {
  simdjson::dom::element e;
  if (!present_ || element_of(*this).at(i).get(e) != simdjson::SUCCESS) return Value();
  return value_of(e);
}

// A missing key gives nullopt, but a member holding null gives a Value whose is_null is true. With
// duplicate keys the first wins: {"a":1,"a":2} yields 1.
std::optional<Value> Value::find(std::string_view key) const {
  simdjson::dom::object object;
  if (!present_ || element_of(*this).get_object().get(object) != simdjson::SUCCESS) return std::nullopt;
  simdjson::dom::element e;
  if (object.at_key(key).get(e) != simdjson::SUCCESS) return std::nullopt;
  return value_of(e);
}

void Value::each_element(void* fn, void (*visit)(void*, Value)) const {
  simdjson::dom::array array;
  if (!present_ || element_of(*this).get_array().get(array) != simdjson::SUCCESS) return;
  for (simdjson::dom::element e : array) visit(fn, value_of(e));
}

// Members come in document order and duplicate keys are each visited, unlike in find. `fn` is
// handed back to `visit` untouched.
void Value::each_member(void* fn, void (*visit)(void*, std::string_view, Value)) const {
  simdjson::dom::object object;
  if (!present_ || element_of(*this).get_object().get(object) != simdjson::SUCCESS) return;
  for (auto field : object) visit(fn, std::string_view(field.key), value_of(field.value));
}

std::string ParseFailure::describe() const {
  if (line == 0) return reason;
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason;
}

namespace {

// Listens to nlohmann's SAX parser only for its error, which carries the byte offset that
// simdjson does not report.
struct ErrorLocator : nlohmann::json_sax<nlohmann::json> {
  bool failed = false;
  std::size_t offset = 0;
  std::string message;

  // Returning true from these handlers keeps the parser going until it meets the error.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& ex) override {
    failed = true;
    offset = position;
    message = ex.what();
    return false;
  }
};

// nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 5: REASON";
// keep REASON, since the place is reported separately.
std::string reason_of(const std::string& message) {
  const std::size_t column = message.find("column ");
  if (column != std::string::npos) {
    const std::size_t colon = message.find(": ", column);
    if (colon != std::string::npos) return message.substr(colon + 2);
  }
  // Errors without a place land here: "[json.exception.out_of_range.406] number overflow parsing
  // '1e999'" loses just its bracketed prefix.
  const std::size_t bracket = message.find("] ");
  return bracket == std::string::npos ? message : message.substr(bracket + 2);
}

void locate(std::string_view text, ParseFailure& failure) {
  ErrorLocator locator;
  // The final `true` makes text after the top-level value an error, as it is for simdjson.
  nlohmann::json::sax_parse(text.begin(), text.end(), &locator, nlohmann::json::input_format_t::json, true);
  if (!locator.failed) return;  // only simdjson objects (nesting depth, for example): keep its reason
  failure.reason = reason_of(locator.message);
  // The offset counts bytes read, so the faulty byte is the last one read.
  const std::size_t end = std::min(locator.offset == 0 ? 0 : locator.offset - 1, text.size());
  failure.line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] == '\n') {
      ++failure.line;
      line_start = i + 1;
    }
  failure.column = end - line_start + 1;
}

}  // namespace

// Held through a pointer so that its address stays the same when a Document moves; elements point
// into the parser, and root_ would dangle otherwise.
struct Document::Parser {
  simdjson::dom::parser parser;
};

Document::Document() : parser_(std::make_unique<Parser>()) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

std::optional<Document> Document::try_parse(std::string_view text, ParseFailure* failure) {
  Document doc;
  simdjson::dom::element root;
  // The `true` lets simdjson copy the text into a padded buffer, so callers need no padding and
  // may free the text afterwards.
  const simdjson::error_code error = doc.parser_->parser.parse(text.data(), text.size(), true).get(root);
  if (error == simdjson::SUCCESS) {
    doc.root_ = value_of(root);
    return doc;
  }
  if (failure) {
    *failure = ParseFailure{};
    failure->reason = simdjson::error_message(error);
    locate(text, *failure);
  }
  return std::nullopt;
}

Document Document::parse(std::string_view text, const std::string& file) {
  ParseFailure failure;
  std::optional<Document> doc = try_parse(text, &failure);
  if (!doc) throw LoadError(file, "", "valid JSON (" + failure.describe() + ")");
  return std::move(*doc);
}

}  // namespace skimlark::json
