/*
 * Compiles the locale table into a constant array and exposes it as a span.
 */
#include "built_in_rows.h"

namespace Brambleworks::Localization::Database {

namespace {

constexpr BuiltInRow kRows[] = {
#include "locales_table.inc"
};

}  // namespace

std::span<const BuiltInRow> BuiltInRows() { return kRows; }

}  // namespace Brambleworks::Localization::Database
