#include "brambleworks/core/locale_json.h"

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

namespace Brambleworks::Localization {

namespace {

namespace dom = simdjson::dom;

// 1-based line and column of the first character that is not JSON white space.
std::string PlaceOfFirstValue(std::string_view text) {
  std::size_t line = 1, column = 1;
  for (char c : text) {
    if (c == '\n') {
      ++line;
      column = 1;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++column;
    } else {
      break;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string Found(dom::element value) {
  switch (value.type()) {
    case dom::element_type::ARRAY:
      return "found an array";
    case dom::element_type::OBJECT:
      return "found an object";
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
      return "found a number";
    case dom::element_type::STRING:
      return "found a string";
    case dom::element_type::BOOL:
      return "found a boolean";
    case dom::element_type::NULL_VALUE:
      break;
  }
  return "found null";
}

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

// "line L, column C: REASON" for a text that does not parse (just simdjson's reason when the
// place is unknown, as for its nesting depth).
std::string DescribeParseFailure(std::string_view text, simdjson::error_code code) {
  ErrorLocator locator;
  nlohmann::json::sax_parse(text.begin(), text.end(), &locator, nlohmann::json::input_format_t::json, true);
  if (!locator.failed) return simdjson::error_message(code);
  // nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 5: REASON".
  std::string reason = locator.message;
  const std::size_t column = reason.find("column ");
  const std::size_t colon = column == std::string::npos ? column : reason.find(": ", column);
  if (colon != std::string::npos) {
    reason = reason.substr(colon + 2);
  } else if (const std::size_t bracket = reason.find("] "); bracket != std::string::npos) {
    reason = reason.substr(bracket + 2);
  }
  // The offset counts bytes read, so the faulty byte is the last one read.
  const std::size_t end = std::min(locator.offset == 0 ? 0 : locator.offset - 1, text.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(end - line_start + 1) + ": " + reason;
}

// The members a record reads, in the order in which their faults are reported.
enum Member { kName, kEnglishName, kNativeName, kIso, kParent, kRtl, kNeutral, kMembers };
constexpr std::string_view kMemberNames[kMembers] = {"name",   "englishName", "nativeName", "iso",
                                                     "parent", "rtl",         "neutral"};
// The text members come first, in the order of a record's texts.

int MemberOf(std::string_view key) {
  for (int m = 0; m < kMembers; ++m)
    if (key == kMemberNames[m]) return m;
  return -1;
}

std::string PathOf(std::size_t index, Member member) {
  return "$[" + std::to_string(index) + "]." + std::string(kMemberNames[member]);
}

nlohmann::ordered_json TextJson(const Locale::TextView& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json LocaleObject(const Locale& locale) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["name"] = TextJson(locale.Name());
  object["englishName"] = TextJson(locale.EnglishName());
  object["nativeName"] = TextJson(locale.NativeName());
  object["iso"] = TextJson(locale.Iso());
  object["parent"] = TextJson(locale.Parent());
  object["rtl"] = locale.IsRTL();
  object["neutral"] = locale.IsNeutral();
  return object;
}

// Texts from outside may hold invalid UTF-8: write it replaced rather than failing.
std::string Dump(const nlohmann::ordered_json& json, int indent) {
  return json.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

bool ReadLocalesJson(std::string_view jsonText, std::vector<Locale>& locales, std::string& error) {
  locales.clear();
  // A text that does not parse is reported with where and why.
  dom::parser parser;
  dom::element root;
  if (const simdjson::error_code code = parser.parse(jsonText.data(), jsonText.size(), true).get(root)) {
    error = DescribeParseFailure(jsonText, code);
    return false;
  }
  dom::array array;
  if (root.get_array().get(array)) {
    error = PlaceOfFirstValue(jsonText) + ": expected an array of locale records, " + Found(root);
    return false;
  }
  // Every record views its texts in one block for the whole load: no text of the document is
  // longer unescaped than escaped, so the document's size is room enough for all of them.
  struct Block {
    std::vector<Locale::Texts> texts;
    std::unique_ptr<char[]> chars;
  };
  auto block = std::make_shared<Block>();
  block->texts.resize(array.size());
  block->chars = std::make_unique_for_overwrite<char[]>(jsonText.size());
  char* next = block->chars.get();
  std::vector<Locale> read;
  read.reserve(array.size());
  std::size_t index = 0;
  for (dom::element element : array) {
    dom::object object;
    if (element.get_object().get(object)) {
      error = "$[" + std::to_string(index) + "]: expected an object, " + Found(element);
      return false;
    }
    // Each member is read as it comes, the first of each key only; of the members whose value has
    // the wrong type, the first in the order of kMemberNames is the record's fault.
    Locale::Texts& texts = block->texts[index];
    Locale::TextView* views[] = {&texts.name, &texts.englishName, &texts.nativeName, &texts.iso,
                                 &texts.parent};
    bool flags[2] = {false, false};
    unsigned seen = 0;
    int wrong = kMembers;
    dom::element wrongValue;
    for (dom::key_value_pair member : object) {
      const int m = MemberOf(member.key);
      if (m < 0 || (seen >> m & 1)) continue;
      seen |= 1u << m;
      const dom::element value = member.value;
      if (value.is_null()) continue;
      std::string_view text;
      bool flag = false;
      if (m < kRtl ? value.get_string().get(text) : value.get_bool().get(flag)) {
        if (m < wrong) {
          wrong = m;
          wrongValue = value;
        }
      } else if (m < kRtl) {
        std::memcpy(next, text.data(), text.size());
        *views[m] = std::string_view(next, text.size());
        next += text.size();
      } else {
        flags[m - kRtl] = flag;
      }
    }
    if (wrong < kMembers) {
      error = PathOf(index, static_cast<Member>(wrong)) +
              (wrong < kRtl ? ": expected a string, " : ": expected true or false, ") + Found(wrongValue);
      return false;
    }
    read.emplace_back(texts, block, flags[kNeutral - kRtl], flags[0]);
    ++index;
  }
  locales = std::move(read);
  return true;
}

std::string WriteLocaleJson(const Locale& locale) { return Dump(LocaleObject(locale), -1); }

namespace detail {

struct JsonArrayWriter::Impl {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
};

JsonArrayWriter::JsonArrayWriter() : impl_(std::make_unique<Impl>()) {}
JsonArrayWriter::~JsonArrayWriter() = default;
void JsonArrayWriter::add(const Locale& locale) { impl_->array.push_back(LocaleObject(locale)); }
std::string JsonArrayWriter::dump(int indent) const { return Dump(impl_->array, indent); }

}  // namespace detail

}  // namespace Brambleworks::Localization
