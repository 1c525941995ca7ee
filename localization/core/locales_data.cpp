#include "brambleworks/core/locales_data.h"

#include "built_in_rows.h"

namespace Brambleworks::Localization::Database {

const std::vector<Locale>& LocalesData::data() {
  // Copies of the table's records, which read their texts from the rows as they are asked for.
  static const std::vector<Locale> rows(BuiltInTables::Records().begin(), BuiltInTables::Records().end());
  return rows;
}

const std::shared_ptr<LocaleDatabase>& LocalesData::database() {
  static const std::shared_ptr<LocaleDatabase> loaded = BuiltInTables::LoadedDatabase(false);
  return loaded;
}

}  // namespace Brambleworks::Localization::Database
