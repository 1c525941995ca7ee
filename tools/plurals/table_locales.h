#pragma once

// The names the generated plural tables answer for: every built-in locale and every locale ICU
// has data for, as a language tag. The generator writes the tables for these names and the test
// of the tables checks them for the same names.

#include <unicode/uloc.h>

#include <cstdint>
#include <set>
#include <string>

#include "brambleworks/core/locales_data.h"

namespace plural_tables {

inline std::set<std::string> table_locale_names() {
  std::set<std::string> names;
  for (const Brambleworks::Localization::Locale& locale :
       Brambleworks::Localization::Database::LocalesData::data())
    if (locale.Name()) names.insert(*locale.Name());
  for (int32_t i = 0; i < uloc_countAvailable(); ++i) {
    char tag[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    uloc_toLanguageTag(uloc_getAvailable(i), tag, sizeof tag, true, &status);
    if (U_SUCCESS(status)) names.insert(tag);
  }
  return names;
}

}  // namespace plural_tables
