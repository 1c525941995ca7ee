// Cost of the locale database: making the built-in table ready, lookups, and loading the exported
// table from JSON beside a bare simdjson parse of the same text.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/log.h"
#include "localization/database/built_in_rows.h"
#include "localization/database/locales_data.h"
#include "localization/locale_database.h"
#include "localization/locale_json.h"

namespace {

using Brambleworks::Localization::LocaleDatabase;
using Brambleworks::Localization::WriteLocalesJson;
using Brambleworks::Localization::Database::BuiltInLocales;
using Brambleworks::Localization::Database::BuiltInRow;
using Brambleworks::Localization::Database::LocalesData;

// The real first use of LocalesData.database (rows made, inserted, views and paths computed):
// it can happen once per process, so this runs a single iteration.
void BM_LocalesDataFirstUse(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(LocalesData::database().get());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_LocalesDataFirstUse)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same work repeated on fresh databases, for a steadier figure.
void BM_BuiltInDatabaseBuild(benchmark::State& state) {
  for (auto _ : state) {
    auto database = std::make_shared<LocaleDatabase>();
    database->LoadFromCollection(BuiltInLocales([](const BuiltInRow&) { return true; }), false);
    benchmark::DoNotOptimize(database.get());
  }
}
BENCHMARK(BM_BuiltInDatabaseBuild)->Unit(benchmark::kMicrosecond);

const char* const kByName[] = {"fr-CA", "EN-us", "zh-Hant", "az-Cyrl-AZ", "sr-latn-xk", "xx-YY"};
const char* const kByEnglish[] = {"French (Canada)",         "english (united states)",
                                  "Chinese (Traditional)",   "Azerbaijani (Cyrillic, Azerbaijan)",
                                  "SERBIAN (LATIN, KOSOVO)", "Nowhere"};

template <std::size_t N>
void Contains(benchmark::State& state, const char* const (&texts)[N]) {
  const LocaleDatabase& db = *LocalesData::database();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(db.ContainsLocale(texts[i++ % N]));
}

template <std::size_t N>
void Index(benchmark::State& state, const char* const (&texts)[N]) {
  const LocaleDatabase& db = *LocalesData::database();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(&db[texts[i++ % N]]);
}

void BM_ContainsLocaleByName(benchmark::State& state) { Contains(state, kByName); }
void BM_ContainsLocaleByEnglishName(benchmark::State& state) { Contains(state, kByEnglish); }
void BM_IndexerByName(benchmark::State& state) { Index(state, kByName); }
void BM_IndexerByEnglishName(benchmark::State& state) { Index(state, kByEnglish); }
BENCHMARK(BM_ContainsLocaleByName);
BENCHMARK(BM_ContainsLocaleByEnglishName);
BENCHMARK(BM_IndexerByName);
BENCHMARK(BM_IndexerByEnglishName);

// Non-ASCII text goes through ICU's case mapping.
void BM_IndexerByNativeText(benchmark::State& state) {
  const LocaleDatabase& db = *LocalesData::database();
  for (auto _ : state) benchmark::DoNotOptimize(&db["Français (Canada)"]);
}
BENCHMARK(BM_IndexerByNativeText);

const std::string& ExportedTable() {
  static const std::string text = WriteLocalesJson(LocalesData::data(), -1);
  return text;
}

void BM_LoadFromJsonAllLocales(benchmark::State& state) {
  engine::set_log_handler([](engine::LogType, std::string_view, const engine::Object*) {});
  const std::string& text = ExportedTable();
  for (auto _ : state) {
    LocaleDatabase db;
    benchmark::DoNotOptimize(db.LoadFromJson(text));
  }
  engine::set_log_handler({});
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadFromJsonAllLocales)->Unit(benchmark::kMicrosecond);

// The baseline: simdjson's DOM parse of the same text with a fresh parser, as each load makes one.
void BM_BareSimdjsonParseAllLocales(benchmark::State& state) {
  const std::string& text = ExportedTable();
  for (auto _ : state) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    benchmark::DoNotOptimize(parser.parse(text.data(), text.size()).get(root));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareSimdjsonParseAllLocales)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
