#include "localization/database/locales_data.h"

#include "localization/database/built_in_rows.h"

namespace Brambleworks::Localization::Database {

namespace {

// The rows, shared by the list that data() shows and the database that holds them.
const std::shared_ptr<const std::vector<Locale>>& Rows() {
  static const std::shared_ptr<const std::vector<Locale>> rows =
      std::make_shared<const std::vector<Locale>>(BuiltInLocales([](const BuiltInRow&) { return true; }));
  return rows;
}

}  // namespace

const std::vector<Locale>& LocalesData::data() { return *Rows(); }

const std::shared_ptr<LocaleDatabase>& LocalesData::database() {
  static const std::shared_ptr<LocaleDatabase> loaded = UnvalidatedDatabase(Rows());
  return loaded;
}

}  // namespace Brambleworks::Localization::Database
