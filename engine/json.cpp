#include "engine/json.h"

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/load_error.h"

namespace engine::json {

// A Value keeps the library's element as bytes: the element is a document pointer and a place,
// trivially copyable, so it goes in and out by copy.
struct Access {
  static_assert(sizeof(simdjson::dom::element) == sizeof(Value::handle_));
  static_assert(std::is_trivially_copyable_v<simdjson::dom::element>);

  static Value make(simdjson::dom::element element) {
    Value value;
    std::memcpy(value.handle_, &element, sizeof element);
    value.present_ = true;
    return value;
  }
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

bool Value::get_string(std::string_view& out) const {
  return present_ && element_of(*this).get_string().get(out) == simdjson::SUCCESS;
}

std::optional<bool> Value::boolean() const {
  bool out = false;
  if (!present_ || element_of(*this).get_bool().get(out) != simdjson::SUCCESS) return std::nullopt;
  return out;
}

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

Value Value::at(std::size_t i) const {
  simdjson::dom::element e;
  if (!present_ || element_of(*this).at(i).get(e) != simdjson::SUCCESS) return Value();
  return value_of(e);
}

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
  const std::size_t bracket = message.find("] ");
  return bracket == std::string::npos ? message : message.substr(bracket + 2);
}

void locate(std::string_view text, ParseFailure& failure) {
  ErrorLocator locator;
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

}  // namespace engine::json

namespace engine::json {

namespace {

namespace ondemand = simdjson::ondemand;

// Values that no record member takes, nested deeper than this, are left to the document reader
// (whose limit is 1024 levels): the one-pass reader's iteration must stay well inside its own
// limit of the same size.
constexpr int kMaxOnePassDepth = 256;

// Whether a value as written (from its first character to the next structural one) is null:
// the word and nothing after it but blanks. A null is checked so and left unread; the iteration
// steps over it.
bool is_null_token(std::string_view token) {
  if (token.size() < 4 || token.substr(0, 4) != "null") return false;
  return token.find_first_not_of(" \t\n\r", 4) == std::string_view::npos;
}

// Reads all of a value that no record member takes, checking it as the document reader does.
bool check_value(ondemand::value value, int depth) {
  if (depth > kMaxOnePassDepth) return false;
  ondemand::json_type type;
  if (value.type().get(type)) return false;
  switch (type) {
    case ondemand::json_type::array: {
      ondemand::array array;
      if (value.get_array().get(array)) return false;
      for (auto element : array) {
        ondemand::value inner;
        if (element.get(inner) || !check_value(inner, depth + 1)) return false;
      }
      return true;
    }
    case ondemand::json_type::object: {
      ondemand::object object;
      if (value.get_object().get(object)) return false;
      for (auto member : object) {
        ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key) ||
            !check_value(field.value(), depth + 1))
          return false;
      }
      return true;
    }
    case ondemand::json_type::string: {
      std::string_view text;
      return !value.get_string().get(text);
    }
    case ondemand::json_type::number: {
      ondemand::number number;
      return !value.get_number().get(number);
    }
    case ondemand::json_type::boolean: {
      bool flag;
      return !value.get_bool().get(flag);
    }
    case ondemand::json_type::null:
      return is_null_token(value.raw_json_token());
  }
  return false;
}

// Whether a key as written holds no escape. Its closing quote is in the text: the parser has
// checked that every string is closed.
bool is_plain_key(ondemand::raw_json_string key) {
  for (const char* at = key.raw();; ++at) {
    if (*at == '"') return true;
    if (*at == '\\') return false;
  }
}

// The record members' names, each with its closing quote, as the two words that the first
// sixteen bytes of a key as written make, with masks of the bytes that it fills; a key names a
// member when its bytes match under the masks (the parser's padding follows the text, so the
// sixteen bytes are always there). A key's first bytes, as many as every name fills, pick by a
// hash the one member (rarely a few) it may name, which is then compared.
class MemberNames {
 public:
  static constexpr int kMax = FlatRecord::kMaxTexts + FlatRecord::kMaxFlags;

  explicit MemberNames(const FlatRecordLayout& layout) {
    auto add = [this](std::string_view name) {
      assert(!name.empty() && name.size() < 16);
      Pattern& p = patterns_[count_];
      for (std::size_t i = 0; i <= name.size() && i < 16; ++i) {
        const std::uint64_t byte = i < name.size() ? static_cast<unsigned char>(name[i]) : '"';
        const std::size_t shift = 8 * (std::endian::native == std::endian::little ? i % 8 : 7 - i % 8);
        p.word[i / 8] |= byte << shift;
        p.mask[i / 8] |= std::uint64_t{0xFF} << shift;
      }
      prefix_bytes_ = std::min(prefix_bytes_, name.size() + 1);
      ++count_;
    };
    for (std::string_view name : layout.texts) add(name);
    for (std::string_view name : layout.flags) add(name);
    if (prefix_bytes_ >= 8) {
      prefix_mask_ = ~std::uint64_t{0};
    } else if constexpr (std::endian::native == std::endian::little) {
      prefix_mask_ = (std::uint64_t{1} << 8 * prefix_bytes_) - 1;
    } else {
      prefix_mask_ = ~(~std::uint64_t{0} >> 8 * prefix_bytes_);
    }
    // Of a few odd multipliers, the one that leaves the fewest names sharing a bucket.
    int best = kMax + 1;
    for (std::uint64_t multiplier : {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                     0xD6E8FEB86659FD93ull, 0xFF51AFD7ED558CCDull}) {
      std::array<std::uint16_t, 256> buckets{};
      int shared = 0;
      for (int m = 0; m < count_; ++m) {
        std::uint16_t& bucket = buckets[bucket_of(patterns_[m].word[0], multiplier)];
        shared += bucket != 0;
        bucket = static_cast<std::uint16_t>(bucket | 1u << m);
      }
      if (shared < best) {
        best = shared;
        multiplier_ = multiplier;
        buckets_ = buckets;
      }
      if (shared == 0) break;
    }
  }

  // The member that a key as written names; -1 for any other key, which may still name a member
  // through an escape. `expected` is tried first: the records of a table nearly always list their
  // members in one order, so the member after the last one found is compared before any look-up
  // (a compare that does not wait for the look-up's loads, and a branch that is predicted).
  int of(ondemand::raw_json_string key, int expected) const {
    const char* raw = key.raw();
    std::uint64_t first, second;
    std::memcpy(&first, raw, sizeof first);
    std::memcpy(&second, raw + 8, sizeof second);
    if (expected < count_ && names(first, second, expected)) return expected;
    for (unsigned candidates = buckets_[bucket_of(first, multiplier_)]; candidates != 0;
         candidates &= candidates - 1) {
      const int m = std::countr_zero(candidates);
      if (names(first, second, m)) return m;
    }
    return -1;
  }

 private:
  struct Pattern {
    std::uint64_t word[2] = {};
    std::uint64_t mask[2] = {};
  };
  bool names(std::uint64_t first, std::uint64_t second, int m) const {
    const Pattern& p = patterns_[m];
    return (((first ^ p.word[0]) & p.mask[0]) | ((second ^ p.word[1]) & p.mask[1])) == 0;
  }
  std::size_t bucket_of(std::uint64_t first_word, std::uint64_t multiplier) const {
    return static_cast<std::size_t>(((first_word & prefix_mask_) * multiplier) >> 56);
  }

  std::array<Pattern, kMax> patterns_{};
  int count_ = 0;
  // The first bytes of a key that every name fills (with its quote), at most a word's.
  std::size_t prefix_bytes_ = 8;
  std::uint64_t prefix_mask_ = 0;
  std::uint64_t multiplier_ = 0;
  std::array<std::uint16_t, 256> buckets_{};
};

}  // namespace

bool read_flat_records(std::string_view text, const FlatRecordLayout& layout, FlatRecordSink& sink) {
  assert(layout.texts.size() <= FlatRecord::kMaxTexts && layout.flags.size() <= FlatRecord::kMaxFlags);
  const MemberNames names(layout);
  const int text_count = static_cast<int>(layout.texts.size());
  ondemand::parser parser;
  const simdjson::padded_string padded(text);
  ondemand::document document;
  ondemand::array array;
  if (parser.iterate(padded).get(document) || document.get_array().get(array)) return false;
  // About one record for each 128 characters, as in an exported locale table; a hint, so capped,
  // that a long text of blanks cannot make the sink reserve much.
  std::string_view* const texts = sink.start(std::min<std::size_t>(text.size() / 128 + 1, 4096));
  FlatRecord record;
  // Each record's texts as written, unescaped once all of its members are read.
  ondemand::raw_json_string raw[FlatRecord::kMaxTexts];
  for (auto element : array) {
    ondemand::object object;
    if (element.get_object().get(object)) return false;
    for (int m = 0; m < text_count; ++m) texts[m] = {};
    record.present = 0;
    record.flags = 0;
    // What the texts take when unescaped, at most: their tokens' lengths, and the padding that
    // unescaping may write past a text's end.
    std::size_t room = simdjson::SIMDJSON_PADDING;
    unsigned seen = 0;
    int expected = 0;
    for (auto member : object) {
      // The member is read in its place: copies of simdjson's iterators are wide loads of the
      // small stores that made them, which cannot forward.
      if (member.error()) return false;
      ondemand::field& field = member.value_unsafe();
      ondemand::value& value = field.value();
      const int m = names.of(field.key(), expected);
      if (m < 0 || (seen >> m & 1)) {
        if ((m < 0 && !is_plain_key(field.key())) || !check_value(value, 2)) return false;
        continue;
      }
      seen |= 1u << m;
      expected = m + 1;
      // The first character tells a null from a value to read. (Reading first and testing a
      // value of the wrong type for null after would keep the iteration's state out of registers
      // for the whole walk, which made it a third slower.)
      const std::string_view token = value.raw_json_token();
      if (token[0] == 'n') {
        if (!is_null_token(token)) return false;
      } else if (m < text_count) {
        if (value.get_raw_json_string().get(raw[m])) return false;
        record.present = static_cast<std::uint8_t>(record.present | 1u << m);
        room += token.size();
      } else {
        // Read into a local first: reading through a reference that the member picks compiled
        // to a slower walk.
        bool flag;
        if (value.get_bool().get(flag)) return false;
        if (flag) record.flags = static_cast<std::uint8_t>(record.flags | 1u << (m - text_count));
      }
    }
    // The texts go straight to the sink's room, unescaped (their escapes checked) in member
    // order, so that a sink may keep them where they are.
    char* const start = sink.room(room);
    auto* out = reinterpret_cast<std::uint8_t*>(start);
    for (int m = 0; m < text_count; ++m) {
      if ((record.present >> m & 1) && parser.unescape(raw[m], out).get(texts[m])) return false;
    }
    record.in_room = start;
    sink.add(record);
  }
  // The array must end the text: the document read as a whole now ends where the array ended,
  // which is the end of the text unless something follows it.
  std::string_view whole;
  return !document.raw_json().get(whole) && whole.data() + whole.size() == padded.data() + padded.size();
}

}  // namespace engine::json
