/*
 * Lays the locale table out at compile time, first as rows and then as per-row text views, and
 * hands out databases loaded from a prepared index.
 */
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "built_in_rows.h"

namespace Brambleworks::Localization::Database {

namespace {

constexpr BuiltInRow kRows[] = {
#include "locales_table.inc"
};

// The texts of each row as a record views them.
constexpr auto kTexts = [] {
  std::array<Locale::Texts, std::size(kRows)> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const BuiltInRow& row = kRows[i];
    // Filled by position: iso comes before parent here, though a row declares parent first.
    texts[i] = {row.name, row.englishName, row.nativeName, row.iso, row.parent};
  }
  return texts;
}();

}  // namespace

std::span<const BuiltInRow> BuiltInRows() { return kRows; }

#include "built_in_index.inc"

std::span<const Locale> BuiltInTables::Records() { return records; }

std::shared_ptr<LocaleDatabase> BuiltInTables::LoadedDatabase(bool neutralOnly) {
  // Each call makes its own database, so callers share none.
  auto database = std::make_shared<LocaleDatabase>();
  database->LoadPrepared(Index(neutralOnly));
  return database;
}

}  // namespace Brambleworks::Localization::Database
