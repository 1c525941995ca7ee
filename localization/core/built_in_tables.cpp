#include <cstdint>
#include <iterator>
#include <string_view>

#include "built_in_rows.h"

namespace Brambleworks::Localization::Database {

#include "built_in_index.inc"

std::span<const Locale> BuiltInTables::Records() { return records; }

std::shared_ptr<LocaleDatabase> BuiltInTables::LoadedDatabase(bool neutralOnly) {
  auto database = std::make_shared<LocaleDatabase>();
  database->LoadPrepared(Index(neutralOnly));
  return database;
}

}  // namespace Brambleworks::Localization::Database
