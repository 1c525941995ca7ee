#include "localization/database/languages_data.h"

#include "localization/database/built_in_rows.h"

namespace Brambleworks::Localization::Database {

namespace {

// The rows, shared by the list that data() shows and the database that holds them.
const std::shared_ptr<const std::vector<Locale>>& Rows() {
  static const std::shared_ptr<const std::vector<Locale>> rows = std::make_shared<const std::vector<Locale>>(
      BuiltInLocales([](const BuiltInRow& row) { return row.isNeutral; }));
  return rows;
}

}  // namespace

const std::vector<Locale>& LanguagesData::data() { return *Rows(); }

const std::shared_ptr<LocaleDatabase>& LanguagesData::database() {
  static const std::shared_ptr<LocaleDatabase> loaded = UnvalidatedDatabase(Rows());
  return loaded;
}

}  // namespace Brambleworks::Localization::Database
