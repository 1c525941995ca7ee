#include "localization/database/locales_data.h"

#include "localization/database/built_in_rows.h"

namespace Brambleworks::Localization::Database {

const std::vector<Locale>& LocalesData::data() {
  static const std::vector<Locale> rows = BuiltInLocales([](const BuiltInRow&) { return true; });
  return rows;
}

const std::shared_ptr<LocaleDatabase>& LocalesData::database() {
  static const std::shared_ptr<LocaleDatabase> loaded = UnvalidatedDatabase(data());
  return loaded;
}

}  // namespace Brambleworks::Localization::Database
