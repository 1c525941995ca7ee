/*
 * Converts locale records to and from JSON. Reading parses the whole text, gathers the known
 * members of each array element, checks their types in a fixed order and builds the records in a
 * local vector that replaces the caller's only once every element has passed. The first fault
 * decides the error message. Writing builds one ordered object per record, alone or collected by
 * JsonArrayWriter, and both ways end in the same dump step.
 */
#include "localization/locale_json.h"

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
constexpr std::string_view kMemberNames[kMembers] = {"name",   "englishName", "nativeName", "iso",
                                                     "parent", "rtl",         "neutral"};

// The key's length picks a single candidate, the first letter parting the two of length three, and
// one full comparison settles it: "parent" gives kParent, while "locale" has six letters too but
// fails the comparison and gives -1.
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
  // Tested before the value is touched, so a member that was not seen is never asked for its type.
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
  // `out` keeps the value the caller gave it, so the false set there is what an absent or null
  // flag reads as.
  if (!record.present[which] || record.member[which].is_null()) return true;
  const std::optional<bool> flag = record.member[which].boolean();
  if (!flag) {
    error = PathOf(index, which) + ": expected true or false, " + Found(record.member[which]);
    return false;
  }
  out = *flag;
  return true;
}

nlohmann::ordered_json TextJson(const OptionalText& text) {
  // Both branches are spelled as ordered_json because a conditional needs one common type. An
  // empty text stays "" and is not turned into null.
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json LocaleObject(const Locale& locale) {
  // ordered_json keeps insertion order, so the assignments below fix the member order of the
  // output; plain nlohmann::json would sort by key.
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
  // Cleared before parsing so that every failing return leaves the list empty, even if it held
  // records on entry.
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
    // The callback cannot end the iteration, so later elements are skipped here and the first
    // error is not overwritten.
    if (failed) return;
    if (element.type() != engine::json::Type::Object) {
      error = "$[" + std::to_string(index) + "]: expected an object, " + Found(element);
      failed = true;
      return;
    }
    RecordMembers record;
    element.for_each_member([&](std::string_view key, Value value) {
      int m = MemberOf(key);
      // With {"rtl": true, "rtl": "x"} the flag reads true, and the second value's wrong type goes
      // unreported.
      if (m >= 0 && !record.present[m]) {
        record.present[m] = true;
        record.member[m] = value;
      }
    });
    Locale::TextView name, englishName, nativeName, iso, parent;
    bool rtl = false, neutral = false;
    // The chain stops at the first failing read, so the reported member follows the Member order
    // and not the order in the text.
    if (!(ReadText(record, index, kName, name, error) &&
          ReadText(record, index, kEnglishName, englishName, error) &&
          ReadText(record, index, kNativeName, nativeName, error) &&
          ReadText(record, index, kIso, iso, error) && ReadText(record, index, kParent, parent, error) &&
          ReadFlag(record, index, kRtl, rtl, error) && ReadFlag(record, index, kNeutral, neutral, error))) {
      failed = true;
      return;
    }
    // Neutral goes before the parent and rtl last; both are bool, so swapping them would still
    // compile.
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
  // Starts as an array, so that a writer given no records dumps [] and not null.
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
};

JsonArrayWriter::JsonArrayWriter() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
JsonArrayWriter::~JsonArrayWriter() = default;
void JsonArrayWriter::add(const Locale& locale) { impl_->array.push_back(LocaleObject(locale)); }
std::string JsonArrayWriter::dump(int indent) const { return Dump(impl_->array, indent); }

}  // namespace detail

}  // namespace Brambleworks::Localization
