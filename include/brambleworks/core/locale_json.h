#pragma once

// The locale database's JSON form: an array of objects with the members "name", "englishName",
// "nativeName", "iso", "parent" (texts) and "rtl", "neutral" (true or false). Other members are
// ignored; an absent or null member leaves its text null or its flag false.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brambleworks/core/locale.h"

namespace Brambleworks::Localization {

/// Reads `jsonText` into `locales` (in array order), whose records share one block of their
/// texts. On bad input returns false, leaves `locales` empty and sets `error` to the place and the reason
/// ("line 1, column 9: ...",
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
