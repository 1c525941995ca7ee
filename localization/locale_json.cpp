#include "localization/locale_json.h"

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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
// The text members come first, in the order of a record view's texts.
static_assert(kParent + 1 == detail::LocaleRecordView::kTexts);

int MemberOf(std::string_view key) {
  // The size picks the candidates; each is compared at its name's constant size, which compiles
  // to a few loads rather than a call.
  auto match = [&key](Member m) {
    return std::memcmp(key.data(), kMemberNames[m].data(), kMemberNames[m].size()) == 0 ? m : -1;
  };
  switch (key.size()) {
    case 3:
      return key[0] == 'i' ? match(kIso) : match(kRtl);
    case 4:
      return match(kName);
    case 6:
      return match(kParent);
    case 7:
      return match(kNeutral);
    case 10:
      return match(kNativeName);
    case 11:
      return match(kEnglishName);
    default:
      return -1;
  }
}

namespace ondemand = simdjson::ondemand;

// Values that no record member takes, nested deeper than this, are left to the document reader
// (whose limit is 1024 levels): the one-pass reader's iteration must stay well inside its own
// limit of the same size.
constexpr int kMaxOnePassDepth = 256;

// Whether a value as written (from its first character to the next structural one) is null:
// the word and nothing after it but blanks. A null is checked so and left unread; the iteration
// steps over it.
bool IsNullToken(std::string_view token) {
  if (token.size() < 4 || token.substr(0, 4) != "null") return false;
  return token.find_first_not_of(" \t\n\r", 4) == std::string_view::npos;
}

// Reads all of a value that no record member takes, checking it as the document reader does.
bool CheckValue(ondemand::value value, int depth) {
  if (depth > kMaxOnePassDepth) return false;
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
      return IsNullToken(value.raw_json_token());
  }
  return false;
}

// Whether a key as written holds no escape. Its closing quote is in the text: the parser has
// checked that every string is closed.
bool IsPlainKey(ondemand::raw_json_string key) {
  for (const char* at = key.raw();; ++at) {
    if (*at == '"') return true;
    if (*at == '\\') return false;
  }
}

// Each member's name with its closing quote, as the two words that the first sixteen bytes of a
// key as written make, and masks of the bytes of those words that it fills.
struct KeyPattern {
  std::uint64_t word[2] = {};
  std::uint64_t mask[2] = {};
};
constexpr auto kKeyPatterns = [] {
  std::array<KeyPattern, kMembers> patterns;
  for (int m = 0; m < kMembers; ++m) {
    const std::string_view name = kMemberNames[m];
    for (std::size_t i = 0; i <= name.size() && i < 16; ++i) {
      const std::uint64_t byte = i < name.size() ? static_cast<unsigned char>(name[i]) : '"';
      const std::size_t shift = 8 * (std::endian::native == std::endian::little ? i % 8 : 7 - i % 8);
      patterns[m].word[i / 8] |= byte << shift;
      patterns[m].mask[i / 8] |= std::uint64_t{0xFF} << shift;
    }
  }
  return patterns;
}();
static_assert(
    [] {
      for (std::string_view name : kMemberNames) {
        if (name.size() >= 16) return false;
      }
      return true;
    }(),
    "each name and its quote fit two words");

// Whether a key as written names member M: its first sixteen bytes (the parser's padding follows
// the text) compared with the name and its quote. The pattern is a constant, so a name that fits
// one word takes one compare.
template <int M>
bool KeyNames(const char* raw) {
  constexpr KeyPattern p = kKeyPatterns[M];
  std::uint64_t first;
  std::memcpy(&first, raw, sizeof first);
  if constexpr (p.mask[1] == 0) {
    return ((first ^ p.word[0]) & p.mask[0]) == 0;
  } else {
    std::uint64_t second;
    std::memcpy(&second, raw + 8, sizeof second);
    return (((first ^ p.word[0]) & p.mask[0]) | ((second ^ p.word[1]) & p.mask[1])) == 0;
  }
}

// The record member that a key names, read from the key as written: its first characters pick
// the one member it may name, which is then compared, without a call; -1 for any other key,
// which may still name a member through an escape.
int MemberOfKeyAsWritten(ondemand::raw_json_string key) {
  const char* raw = key.raw();
  auto member = [raw]<int M>(std::integral_constant<int, M>) { return KeyNames<M>(raw) ? M : -1; };
  using std::integral_constant;
  switch (raw[0]) {
    case 'n':
      return raw[1] == 'e'   ? member(integral_constant<int, kNeutral>{})
             : raw[2] == 'm' ? member(integral_constant<int, kName>{})
                             : member(integral_constant<int, kNativeName>{});
    case 'e':
      return member(integral_constant<int, kEnglishName>{});
    case 'i':
      return member(integral_constant<int, kIso>{});
    case 'p':
      return member(integral_constant<int, kParent>{});
    case 'r':
      return member(integral_constant<int, kRtl>{});
    default:
      return -1;
  }
}

std::string PathOf(std::size_t index, Member member) {
  return "$[" + std::to_string(index) + "]." + std::string(kMemberNames[member]);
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

bool detail::ReadLocaleRecordsInOnePass(std::string_view jsonText, LocaleRecordSink& sink) {
  ondemand::parser parser;
  const simdjson::padded_string padded(jsonText);
  ondemand::document document;
  ondemand::array array;
  if (parser.iterate(padded).get(document) || document.get_array().get(array)) return false;
  // About one record for each 128 characters, as in an exported table; a hint, so capped, that a
  // long text of blanks cannot make the sink reserve much.
  sink.Start(std::min<std::size_t>(jsonText.size() / 128 + 1, 4096));
  detail::LocaleRecordView record;
  // Each record's texts as written, unescaped once all of its members are read.
  ondemand::raw_json_string raw[detail::LocaleRecordView::kTexts];
  for (auto element : array) {
    ondemand::object object;
    if (element.get_object().get(object)) return false;
    record.Clear();
    // What the texts take when unescaped, at most: their tokens' lengths, and the padding that
    // unescaping may write past a text's end.
    std::size_t room = simdjson::SIMDJSON_PADDING;
    unsigned seen = 0;
    for (auto member : object) {
      // The member is read in its place: copies of simdjson's iterators are wide loads of the
      // small stores that made them, which cannot forward.
      if (member.error()) return false;
      ondemand::field& field = member.value_unsafe();
      ondemand::value& value = field.value();
      const int m = MemberOfKeyAsWritten(field.key());
      if (m < 0 || (seen >> m & 1)) {
        if ((m < 0 && !IsPlainKey(field.key())) || !CheckValue(value, 2)) return false;
        continue;
      }
      seen |= 1u << m;
      // The first character tells a null from a value to read. (Reading first and testing a
      // value of the wrong type for null after would keep the iteration's state out of registers
      // for the whole walk, which made it a third slower.)
      const std::string_view token = value.raw_json_token();
      if (token[0] == 'n') {
        if (!IsNullToken(token)) return false;
      } else if (m < kRtl) {
        if (value.get_raw_json_string().get(raw[m])) return false;
        record.present = static_cast<std::uint8_t>(record.present | 1u << m);
        room += token.size();
      } else {
        // Read into a local first: reading through a reference that the member picks compiled
        // to a slower walk.
        bool flag;
        if (value.get_bool().get(flag)) return false;
        if (m == kRtl) {
          record.isRTL = flag;
        } else {
          record.isNeutral = flag;
        }
      }
    }
    // The texts go straight to the sink's room, unescaped (their escapes checked) in the order
    // of the record's texts, so that a sink may keep them where they are.
    char* const start = sink.Room(room);
    auto* out = reinterpret_cast<std::uint8_t*>(start);
    for (int m = 0; m < detail::LocaleRecordView::kTexts; ++m) {
      if ((record.present >> m & 1) && parser.unescape(raw[m], out).get(record.texts[m])) return false;
    }
    record.inRoom = start;
    sink.Add(record);
  }
  // The array must end the text: the document read as a whole now ends where the array ended,
  // which is the end of the text unless something follows it.
  std::string_view whole;
  return !document.raw_json().get(whole) && whole.data() + whole.size() == padded.data() + padded.size();
}

bool detail::ReadLocaleRecords(std::string_view jsonText, LocaleRecordSink& sink, std::string& error) {
  // Nearly every text is a valid table: read it in one pass, and read it again as a document only
  // when that pass meets anything else, so that the verdict and its message are the document's.
  return ReadLocaleRecordsInOnePass(jsonText, sink) || ReadLocaleRecordsFromDocument(jsonText, sink, error);
}

bool detail::ReadLocaleRecordsFromDocument(std::string_view jsonText, LocaleRecordSink& sink,
                                           std::string& error) {
  // A text that does not parse is reported with where and why.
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
  sink.Start(root.size());
  std::size_t index = 0;
  bool failed = false;
  detail::LocaleRecordView record;
  root.for_each_element([&](Value element) {
    if (failed) return;
    if (element.type() != engine::json::Type::Object) {
      error = "$[" + std::to_string(index) + "]: expected an object, " + Found(element);
      failed = true;
      return;
    }
    // Each member is read as it comes, the first of each key only; of the members whose value has
    // the wrong type, the first in the order of kMemberNames is the record's fault.
    record.Clear();
    unsigned seen = 0;
    int wrong = kMembers;
    Value wrongValue;
    element.for_each_member([&](std::string_view key, Value value) {
      const int m = MemberOf(key);
      if (m < 0 || (seen >> m & 1)) return;
      seen |= 1u << m;
      if (value.is_null()) return;
      bool read = false;
      if (m < kRtl) {
        read = value.get_string(record.texts[m]);
        if (read) record.present = static_cast<std::uint8_t>(record.present | 1u << m);
      } else if (const std::optional<bool> flag = value.boolean()) {
        (m == kRtl ? record.isRTL : record.isNeutral) = *flag;
        read = true;
      }
      if (!read && m < wrong) {
        wrong = m;
        wrongValue = value;
      }
    });
    if (wrong < kMembers) {
      error = PathOf(index, static_cast<Member>(wrong)) +
              (wrong < kRtl ? ": expected a string, " : ": expected true or false, ") + Found(wrongValue);
      failed = true;
      return;
    }
    sink.Add(record);
    ++index;
  });
  return !failed;
}

bool ReadLocalesJson(std::string_view jsonText, std::vector<Locale>& locales, std::string& error) {
  locales.clear();
  // The records take their texts straight from the document into their own strings.
  struct Records final : detail::LocaleRecordSink {
    std::vector<Locale> read;
    void Start(std::size_t expected) override {
      read.clear();
      read.reserve(expected);
    }
    void Add(const detail::LocaleRecordView& record) override {
      auto text = [&](int i) {
        return record.present >> i & 1 ? Locale::TextView(record.texts[i]) : std::nullopt;
      };
      read.emplace_back(Locale::CopyTexts{}, text(0), text(1), text(2), record.isNeutral, text(4), text(3),
                        record.isRTL);
    }
  } records;
  if (!detail::ReadLocaleRecords(jsonText, records, error)) return false;
  locales = std::move(records.read);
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
