#pragma once

// The locale database's JSON form: an array of objects with the members "name", "englishName",
// "nativeName", "iso", "parent" (texts) and "rtl", "neutral" (true or false). Other members are
// ignored; an absent or null member leaves its text null or its flag false.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brambleworks/core/locale.h"

namespace Brambleworks::Localization {

/// Reads `jsonText` into `locales` (in array order). On bad input returns false, leaves
/// `locales` empty and sets `error` to the place and the reason ("line 1, column 9: ...",
/// "$[2].rtl: expected true or false, found a string"). Never throws.
bool ReadLocalesJson(std::string_view jsonText, std::vector<Locale>& locales, std::string& error);

/// Writes `locales` as a JSON array, one object per record with its seven members in the order
/// name, englishName, nativeName, iso, parent, rtl, neutral (null texts as null), indented by
/// `indent` spaces per level (-1: on one line).
template <class LocaleRange>
std::string WriteLocalesJson(const LocaleRange& locales, int indent = 2);

/// One record as the JSON object above, on one line.
std::string WriteLocaleJson(const Locale& locale);

namespace detail {
/// One record as the reader hands it over: the texts in the order name, English name, native
/// name, ISO code, parent (views into the parsed text, valid during the call only), bit i of
/// `present` set when text i is not null, and the two flags.
struct LocaleRecordView {
  static constexpr int kTexts = 5;
  std::string_view texts[kTexts];
  std::uint8_t present = 0;
  bool isNeutral = false;
  bool isRTL = false;
  /// Empties the texts and flags for the next record.
  void Clear() {
    for (std::string_view& text : texts) text = {};
    present = 0;
    isNeutral = isRTL = false;
  }
};

/// Receives the records of a JSON array of locale records as they are read, in array order.
class LocaleRecordSink {
 public:
  /// Called before the first record of each reading, with about the number of records to come:
  /// drops the records of any reading before.
  virtual void Start(std::size_t expected) = 0;
  /// One record; its texts are views that hold only during the call.
  virtual void Add(const LocaleRecordView& record) = 0;

 protected:
  ~LocaleRecordSink() = default;
};

/// Reads `jsonText` as ReadLocalesJson does, handing each record to `sink` instead of storing
/// it. On bad input returns false and sets `error`; the sink may have been given the records
/// before the fault.
bool ReadLocaleRecords(std::string_view jsonText, LocaleRecordSink& sink, std::string& error);

// Collects records for WriteLocalesJson, keeping the JSON library out of this header.
class JsonArrayWriter {
 public:
  JsonArrayWriter();
  ~JsonArrayWriter();
  void add(const Locale& locale);
  std::string dump(int indent) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
}  // namespace detail

template <class LocaleRange>
std::string WriteLocalesJson(const LocaleRange& locales, int indent) {
  detail::JsonArrayWriter writer;
  for (const Locale& locale : locales) writer.add(locale);
  return writer.dump(indent);
}

}  // namespace Brambleworks::Localization
