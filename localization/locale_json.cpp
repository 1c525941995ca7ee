#include "localization/locale_json.h"

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <optional>

#include "engine/json.h"

namespace Brambleworks::Localization {

namespace {

using engine::json::Value;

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

std::string Found(Value value) { return "found " + std::string(engine::json::type_phrase(value.type())); }

// The members a record reads, in the order in which their faults are reported.
enum Member { kName, kEnglishName, kNativeName, kIso, kParent, kRtl, kNeutral, kMembers };
// The members before this one are texts, the rest flags.
constexpr int kFlags = kRtl;
constexpr std::string_view kMemberNames[kMembers] = {"name",   "englishName", "nativeName", "iso",
                                                     "parent", "rtl",         "neutral"};

int MemberOf(std::string_view key) {
  int m = -1;
  switch (key.size()) {
    case 3:
      m = key[0] == 'i' ? kIso : kRtl;
      break;
    case 4:
      m = kName;
      break;
    case 6:
      m = kParent;
      break;
    case 7:
      m = kNeutral;
      break;
    case 10:
      m = kNativeName;
      break;
    case 11:
      m = kEnglishName;
      break;
    default:
      return -1;
  }
  return key == kMemberNames[m] ? m : -1;
}

std::string PathOf(std::size_t index, Member member) {
  return "$[" + std::to_string(index) + "]." + std::string(kMemberNames[member]);
}

// The members of one record, each the first of its key; an absent member reads as null.
struct RecordMembers {
  Value member[kMembers];
  bool present[kMembers] = {};
};

// Reads a text member (absent or null: null); false (with `error`) when it has another type.
bool ReadText(const RecordMembers& record, std::size_t index, Member which, Locale::TextView& out,
              std::string& error) {
  if (!record.present[which] || record.member[which].is_null()) return true;
  const std::optional<std::string_view> text = record.member[which].string();
  if (!text) {
    error = PathOf(index, which) + ": expected a string, " + Found(record.member[which]);
    return false;
  }
  out = *text;
  return true;
}

bool ReadFlag(const RecordMembers& record, std::size_t index, Member which, bool& out, std::string& error) {
  if (!record.present[which] || record.member[which].is_null()) return true;
  const std::optional<bool> flag = record.member[which].boolean();
  if (!flag) {
    error = PathOf(index, which) + ": expected true or false, " + Found(record.member[which]);
    return false;
  }
  out = *flag;
  return true;
}

namespace ondemand = simdjson::ondemand;

// Unknown members nested deeper than this are left to the document reader (whose limit is 1024
// levels); well inside the one-pass parser's own limit of the same size, which its iteration
// must never reach.
constexpr int kMaxDepth = 256;

bool IsNull(ondemand::value& value) {
  bool null = false;
  return !value.is_null().get(null) && null;
}

// Reads a value that no record member takes, checking all of it as the document reader would.
bool CheckValue(ondemand::value value, int depth) {
  if (depth > kMaxDepth) return false;
  ondemand::json_type type;
  if (value.type().get(type)) return false;
  switch (type) {
    case ondemand::json_type::array: {
      ondemand::array array;
      if (value.get_array().get(array)) return false;
      for (auto element : array) {
        ondemand::value inner;
        if (element.get(inner) || !CheckValue(inner, depth + 1)) return false;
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
            !CheckValue(field.value(), depth + 1))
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
      return IsNull(value);
  }
  return false;
}

// A member's key as written, when it holds no escape; nullopt otherwise. The key's closing quote
// is in the text (the parser checked every string is closed).
std::optional<std::string_view> PlainKey(ondemand::raw_json_string key) {
  const char* start = key.raw();
  for (const char* at = start;; ++at) {
    if (*at == '"') return std::string_view(start, static_cast<std::size_t>(at - start));
    if (*at == '\\') return std::nullopt;
  }
}

// A record member's value: null reads as absent; `read` takes a value of the `wanted` type; any
// other value is left to the document reader to report.
template <class Read>
bool ReadNullOr(ondemand::value value, ondemand::json_type wanted, Read read) {
  ondemand::json_type type;
  if (value.type().get(type)) return false;
  if (type == ondemand::json_type::null) return IsNull(value);
  return type == wanted && read(value);
}

nlohmann::ordered_json TextJson(const OptionalText& text) {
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

bool detail::ReadLocalesJsonInOnePass(std::string_view jsonText, std::vector<Locale>& locales) {
  locales.clear();
  ondemand::parser parser;
  const simdjson::padded_string padded(jsonText);
  ondemand::document document;
  ondemand::array array;
  if (parser.iterate(padded).get(document) || document.get_array().get(array)) return false;
  std::vector<Locale> read;
  // About the size of a record in an exported table; more records only grow the list.
  read.reserve(jsonText.size() / 200 + 1);
  for (auto element : array) {
    ondemand::object object;
    if (element.get_object().get(object)) return false;
    Locale::TextView texts[kFlags];
    bool flags[kMembers - kFlags] = {};
    bool present[kMembers] = {};
    for (auto member : object) {
      ondemand::field field;
      if (std::move(member).get(field)) return false;
      const std::optional<std::string_view> key = PlainKey(field.key());
      if (!key) return false;
      const int m = MemberOf(*key);
      if (m < 0 || present[m]) {
        if (!CheckValue(field.value(), 2)) return false;
        continue;
      }
      present[m] = true;
      const bool read =
          m < kFlags ? ReadNullOr(field.value(), ondemand::json_type::string,
                                  [&](ondemand::value& text) {
                                    std::string_view out;
                                    if (text.get_string().get(out)) return false;
                                    texts[m] = out;
                                    return true;
                                  })
                     : ReadNullOr(field.value(), ondemand::json_type::boolean, [&](ondemand::value& flag) {
                         return !flag.get_bool().get(flags[m - kFlags]);
                       });
      if (!read) return false;
    }
    read.emplace_back(Locale::CopyTexts{}, texts[kName], texts[kEnglishName], texts[kNativeName],
                      flags[kNeutral - kFlags], texts[kParent], texts[kIso], flags[kRtl - kFlags]);
  }
  // The array must end the text: reading the document as a whole now stops where the array
  // ended, which is the end of the text unless something follows it.
  std::string_view whole;
  if (document.raw_json().get(whole) || whole.data() + whole.size() != padded.data() + padded.size())
    return false;
  locales = std::move(read);
  return true;
}

bool ReadLocalesJson(std::string_view jsonText, std::vector<Locale>& locales, std::string& error) {
  if (detail::ReadLocalesJsonInOnePass(jsonText, locales)) return true;
  return detail::ReadLocalesJsonFromDocument(jsonText, locales, error);
}

bool detail::ReadLocalesJsonFromDocument(std::string_view jsonText, std::vector<Locale>& locales,
                                         std::string& error) {
  locales.clear();
  // The records are read from the document directly into their final strings; a text that does
  // not parse is reported with where and why.
  engine::json::ParseFailure failure;
  const std::optional<engine::json::Document> document =
      engine::json::Document::try_parse(jsonText, &failure);
  if (!document) {
    error = failure.describe();
    return false;
  }
  const Value root = document->root();
  if (root.type() != engine::json::Type::Array) {
    error = PlaceOfFirstValue(jsonText) + ": expected an array of locale records, " + Found(root);
    return false;
  }
  std::vector<Locale> read;
  read.reserve(root.size());
  std::size_t index = 0;
  bool failed = false;
  root.for_each_element([&](Value element) {
    if (failed) return;
    if (element.type() != engine::json::Type::Object) {
      error = "$[" + std::to_string(index) + "]: expected an object, " + Found(element);
      failed = true;
      return;
    }
    RecordMembers record;
    element.for_each_member([&](std::string_view key, Value value) {
      int m = MemberOf(key);
      if (m >= 0 && !record.present[m]) {
        record.present[m] = true;
        record.member[m] = value;
      }
    });
    Locale::TextView name, englishName, nativeName, iso, parent;
    bool rtl = false, neutral = false;
    if (!(ReadText(record, index, kName, name, error) &&
          ReadText(record, index, kEnglishName, englishName, error) &&
          ReadText(record, index, kNativeName, nativeName, error) &&
          ReadText(record, index, kIso, iso, error) && ReadText(record, index, kParent, parent, error) &&
          ReadFlag(record, index, kRtl, rtl, error) && ReadFlag(record, index, kNeutral, neutral, error))) {
      failed = true;
      return;
    }
    read.emplace_back(Locale::CopyTexts{}, name, englishName, nativeName, neutral, parent, iso, rtl);
    ++index;
  });
  if (failed) return false;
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
