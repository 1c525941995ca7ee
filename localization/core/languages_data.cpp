#include "brambleworks/core/languages_data.h"

#include "built_in_rows.h"

namespace Brambleworks::Localization::Database {

const std::vector<Locale>& LanguagesData::data() {
  // Copies of the table's neutral records, which read their texts from the rows as they are asked for.
  static const std::vector<Locale> rows = [] {
    std::vector<Locale> neutral;
    for (const Locale& locale : BuiltInTables::Records()) {
      if (locale.IsNeutral()) neutral.push_back(locale);
    }
    return neutral;
  }();
  return rows;
}

const std::shared_ptr<LocaleDatabase>& LanguagesData::database() {
  static const std::shared_ptr<LocaleDatabase> loaded = BuiltInTables::LoadedDatabase(true);
  return loaded;
}

}  // namespace Brambleworks::Localization::Database
