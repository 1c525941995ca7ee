/*
 * Compiles the included locale table into a constant array and exposes it without copying.
 */
#include "localization/database/built_in_rows.h"

namespace Brambleworks::Localization::Database {

namespace {

constexpr BuiltInRow kRows[] = {
#include "localization/database/locales_table.inc"
};

}  // namespace

std::span<const BuiltInRow> BuiltInRows() { return kRows; }

}  // namespace Brambleworks::Localization::Database
