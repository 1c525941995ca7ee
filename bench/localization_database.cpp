// Cost of the locale database: making the built-in table ready, lookups, and loading the exported
// table from JSON beside a bare simdjson parse of the same text.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "brambleworks/core/locale_database.h"
#include "brambleworks/core/locale_json.h"
#include "brambleworks/core/locales_data.h"
#include "built_in_rows.h"
#include "engine/json.h"
#include "engine/log.h"

namespace {

using Brambleworks::Localization::Locale;
using Brambleworks::Localization::LocaleDatabase;
using Brambleworks::Localization::WriteLocalesJson;
using Brambleworks::Localization::Database::BuiltInRow;
using Brambleworks::Localization::Database::BuiltInRows;
using Brambleworks::Localization::Database::LocalesData;

// The real first use of LocalesData.database in a fresh process: each iteration runs
// locale_first_use (built beside this program), which measures its own first use and prints it.
// The other benchmarks use the database of this process.
const LocaleDatabase& BuiltDatabase() { return *LocalesData::database(); }

// Runs locale_first_use with `args` once per iteration, timing each by what it prints.
void RunFresh(benchmark::State& state, std::vector<std::string> args) {
  std::error_code error;
  const std::string program =
      (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "locale_first_use").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    int channel[2];
    if (error || pipe(channel) != 0) {
      state.SkipWithError("cannot find locale_first_use or make a pipe");
      return;
    }
    pid_t child = fork();
    if (child == 0) {
      dup2(channel[1], STDOUT_FILENO);
      close(channel[0]);
      close(channel[1]);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(channel[1]);
    char text[32] = {};
    ssize_t got = child > 0 ? read(channel[0], text, sizeof text - 1) : -1;
    close(channel[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("locale_first_use failed");
      return;
    }
    state.SetIterationTime(std::strtod(text, nullptr) * 1e-9);
  }
}

// The exported table in a file, for the fresh processes to read.
const std::string& ExportedTableFile();

void BM_LocalesDataFirstUse(benchmark::State& state) { RunFresh(state, {}); }
BENCHMARK(BM_LocalesDataFirstUse)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A program's one load of a locale table, in a process of its own (no heap kept from an earlier
// load), beside the bare parse of the same text in a process of its own.
void BM_LoadFromJsonFreshProcess(benchmark::State& state) { RunFresh(state, {"load", ExportedTableFile()}); }
BENCHMARK(BM_LoadFromJsonFreshProcess)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
void BM_BareSimdjsonParseFreshProcess(benchmark::State& state) {
  RunFresh(state, {"parse", ExportedTableFile()});
}
BENCHMARK(BM_BareSimdjsonParseFreshProcess)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

// For comparison, the built-in rows loaded as any collection is, without the prepared index:
// records made with their texts, then inserted, sorted and their paths computed.
void BM_BuiltInDatabaseBuild(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Locale> locales;
    locales.reserve(BuiltInRows().size());
    for (const BuiltInRow& row : BuiltInRows()) {
      locales.emplace_back(Locale::CopyTexts{}, row.name, row.englishName, row.nativeName, row.isNeutral,
                           row.parent, row.iso, row.isRTL);
    }
    LocaleDatabase database;
    benchmark::DoNotOptimize(database.LoadFromCollection(std::move(locales), false));
  }
}
BENCHMARK(BM_BuiltInDatabaseBuild)->Unit(benchmark::kMicrosecond);

const char* const kByName[] = {"fr-CA", "EN-us", "zh-Hant", "az-Cyrl-AZ", "sr-latn-xk", "xx-YY"};
const char* const kByEnglish[] = {"French (Canada)",         "english (united states)",
                                  "Chinese (Traditional)",   "Azerbaijani (Cyrillic, Azerbaijan)",
                                  "SERBIAN (LATIN, KOSOVO)", "Nowhere"};

template <std::size_t N>
void Contains(benchmark::State& state, const char* const (&texts)[N]) {
  const LocaleDatabase& db = BuiltDatabase();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(db.ContainsLocale(texts[i++ % N]));
}

template <std::size_t N>
void Index(benchmark::State& state, const char* const (&texts)[N]) {
  const LocaleDatabase& db = BuiltDatabase();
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

// The reference for look-ups: lower-case the text, then find it in a hash map of lower-cased
// names (or English names) to records.
template <std::size_t N>
void LowerCaseMapFind(benchmark::State& state, const char* const (&texts)[N], bool english) {
  std::unordered_map<std::string, const Locale*> by;
  auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  for (const Locale& l : LocalesData::data())
    by.emplace(lower(english ? l.EnglishName().value_or("") : l.Name().value_or("")), &l);
  std::size_t i = 0;
  for (auto _ : state) {
    auto found = by.find(lower(texts[i++ % N]));
    benchmark::DoNotOptimize(found);
  }
}
void BM_LowerCaseMapFindByName(benchmark::State& state) { LowerCaseMapFind(state, kByName, false); }
void BM_LowerCaseMapFindByEnglishName(benchmark::State& state) { LowerCaseMapFind(state, kByEnglish, true); }
BENCHMARK(BM_LowerCaseMapFindByName);
BENCHMARK(BM_LowerCaseMapFindByEnglishName);

// Non-ASCII text goes through ICU's case mapping.
void BM_IndexerByNativeText(benchmark::State& state) {
  const LocaleDatabase& db = BuiltDatabase();
  for (auto _ : state) benchmark::DoNotOptimize(&db["Français (Canada)"]);
}
BENCHMARK(BM_IndexerByNativeText);

const std::string& ExportedTable() {
  static const std::string text = WriteLocalesJson(LocalesData::data(), -1);
  return text;
}

// The exported table as a file for the fresh processes to read; removed when this process ends.
const std::string& ExportedTableFile() {
  struct TemporaryFile {
    std::string path;
    ~TemporaryFile() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  };
  static const TemporaryFile file = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("brambleworks-bench-locales-" + std::to_string(getpid()) + ".json");
    std::ofstream(path, std::ios::binary) << ExportedTable();
    return TemporaryFile{path.string()};
  }();
  return file.path;
}

// Silences the log while it lives: a load logs its records, which would be timed too.
struct QuietLog {
  QuietLog()
      : previous(
            skimlark::set_log_handler([](skimlark::LogType, std::string_view, const skimlark::Object*) {})) {}
  ~QuietLog() { skimlark::set_log_handler(std::move(previous)); }
  skimlark::LogHandler previous;
};

// Loads the exported table into a fresh database per iteration, then does `after` with it.
template <class After>
void LoadExportedTable(benchmark::State& state, After after) {
  QuietLog quiet;
  const std::string& text = ExportedTable();
  for (auto _ : state) {
    LocaleDatabase db;
    benchmark::DoNotOptimize(db.LoadFromJson(text));
    after(db);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_LoadFromJsonAllLocales(benchmark::State& state) {
  LoadExportedTable(state, [](const LocaleDatabase&) {});
}
BENCHMARK(BM_LoadFromJsonAllLocales)->Unit(benchmark::kMicrosecond);

// The same load, then the first read of everything it leaves to be made on first use: the six
// sorted views, a name path and the children (the rest of them are made with these).
void BM_LoadFromJsonAllLocalesThenViews(benchmark::State& state) {
  LoadExportedTable(state, [](const LocaleDatabase& db) {
    benchmark::DoNotOptimize(db.AllLocalesListByEnglishName().size());
    benchmark::DoNotOptimize(db.LocalePath("fr-CA"));
    benchmark::DoNotOptimize(db.Children("fr").size());
  });
}
BENCHMARK(BM_LoadFromJsonAllLocalesThenViews)->Unit(benchmark::kMicrosecond);

// Reading the same records into records that own their texts (ReadLocalesJson), and loading a
// collection with validation: the two halves of a load before its records kept their texts in the
// database, for comparison.
void BM_ReadLocalesJsonAllLocales(benchmark::State& state) {
  const std::string& text = ExportedTable();
  for (auto _ : state) {
    std::vector<Locale> locales;
    std::string error;
    benchmark::DoNotOptimize(Brambleworks::Localization::ReadLocalesJson(text, locales, error));
  }
}
BENCHMARK(BM_ReadLocalesJsonAllLocales)->Unit(benchmark::kMicrosecond);

void BM_LoadFromCollectionAllLocales(benchmark::State& state) {
  QuietLog quiet;
  // The records are shared, not copied, so this is the database's own work.
  auto rows = std::make_shared<const std::vector<Locale>>(LocalesData::data());
  for (auto _ : state) {
    LocaleDatabase db;
    benchmark::DoNotOptimize(db.LoadFromSharedCollection(rows, true));
  }
}
BENCHMARK(BM_LoadFromCollectionAllLocales)->Unit(benchmark::kMicrosecond);

// The baseline: the JSON reader's bare parse of the same text into a document with a fresh
// parser, as each load makes one.
void BM_BareSimdjsonParseAllLocales(benchmark::State& state) {
  const std::string& text = ExportedTable();
  for (auto _ : state) {
    benchmark::DoNotOptimize(skimlark::json::Document::try_parse(text, nullptr));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareSimdjsonParseAllLocales)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // A program loads a database once. Loaded again and again in a loop, each load frees more at
  // once than glibc's trim threshold, so the heap's top goes back to the system and the next load
  // faults the same pages in afresh (its parse's buffers as well), while the reference parse,
  // freeing less, keeps them. The heap is kept here, so that both are timed without those faults.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // glibc's largest
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
