#pragma once

// The engine's JSON reader: one small adapter over simdjson, so that every loader (scene files,
// locale tables, scripts' data) reads JSON the same way and reports faults the same way. The
// library stays behind this header: a Value is an opaque handle into its Document. Tables of
// flat records (the locale tables) are first read in one pass by read_flat_records, and read as
// a Document only when that pass does not take them, to decide on them and report the fault.
// Writing JSON goes through the library (nlohmann::json), behind json::Writer in headers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine::json {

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

/// One record of read_flat_records: bit i of `present` when the record gives text member i as a
/// string (its text, unescaped, is then in the sink's texts, see FlatRecordSink::start); bit i of
/// `flags` when it gives flag member i as true.
struct FlatRecord {
  static constexpr int kMaxTexts = 8;
  static constexpr int kMaxFlags = 8;
  std::uint8_t present = 0;
  std::uint8_t flags = 0;
  /// The sink's room (see FlatRecordSink::room) where the texts are, back to back in member order.
  const char* in_room = nullptr;
};

/// Receives the records of read_flat_records as they are read, in array order.
class FlatRecordSink {
 public:
  /// Called once before the first record, with about the number of records to come. Returns
  /// where each record's texts are written (one view per text member, the absent ones empty),
  /// which must hold for the whole reading.
  virtual std::string_view* start(std::size_t expected) = 0;
  /// Room for at least `size` characters, where the texts of the record handed over next are
  /// written; it must hold until then.
  virtual char* room(std::size_t size) = 0;
  virtual void add(const FlatRecord& record) = 0;

 protected:
  ~FlatRecordSink() = default;
};

/// The members a flat record reads: texts (a string or null each) and flags (true, false or
/// null each). Each name is shorter than 16 bytes and has no escapes.
struct FlatRecordLayout {
  std::span<const std::string_view> texts;
  std::span<const std::string_view> flags;
};

/// Reads `text` as an array of objects in one pass, without building a document, handing each to
/// `sink`. The first of each member named by `layout` is read; any other member may hold any
/// value. Takes the text only when all of it is valid JSON and every record well-formed, and
/// says nothing of why it does not (read it as a Document to find out); the sink may have been
/// given records before that. Values nested much deeper than any record reads are left to the
/// Document too.
bool read_flat_records(std::string_view text, const FlatRecordLayout& layout, FlatRecordSink& sink);

}  // namespace engine::json
