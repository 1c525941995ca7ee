#include "localization/database/languages_data.h"

#include "localization/database/built_in_rows.h"

namespace Brambleworks::Localization::Database {

const std::vector<Locale>& LanguagesData::data() {
  static const std::vector<Locale> rows = BuiltInLocales([](const BuiltInRow& row) { return row.isNeutral; });
  return rows;
}

const std::shared_ptr<LocaleDatabase>& LanguagesData::database() {
  static const std::shared_ptr<LocaleDatabase> loaded = UnvalidatedDatabase(data());
  return loaded;
}

}  // namespace Brambleworks::Localization::Database
