#include "localization/locale_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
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

std::string PathOf(std::size_t index, Member member) {
  return "$[" + std::to_string(index) + "]." + std::string(kMemberNames[member]);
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

bool detail::ReadLocaleRecordsInOnePass(std::string_view jsonText, LocaleRecordSink& sink) {
  static constexpr std::string_view kTexts[] = {kMemberNames[kName], kMemberNames[kEnglishName],
                                                kMemberNames[kNativeName], kMemberNames[kIso],
                                                kMemberNames[kParent]};
  static constexpr std::string_view kFlags[] = {kMemberNames[kRtl], kMemberNames[kNeutral]};
  static_assert(std::size(kTexts) == detail::LocaleRecordView::kTexts);
  // Hands the adapter's records over as the package's own record views.
  struct Records final : engine::json::FlatRecordSink {
    LocaleRecordSink& sink;
    detail::LocaleRecordView record;
    explicit Records(LocaleRecordSink& s) : sink(s) {}
    std::string_view* start(std::size_t expected) override {
      sink.Start(expected);
      return record.texts;
    }
    char* room(std::size_t size) override { return sink.Room(size); }
    void add(const engine::json::FlatRecord& read) override {
      record.present = read.present;
      record.isRTL = (read.flags & 1) != 0;
      record.isNeutral = (read.flags & 2) != 0;
      record.inRoom = read.in_room;
      sink.Add(record);
    }
  } records(sink);
  return engine::json::read_flat_records(jsonText, {kTexts, kFlags}, records);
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
