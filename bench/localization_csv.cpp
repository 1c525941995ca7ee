// Loading CSV translation files: a header of N locale columns beside one of N/2 in the same run
// (the ratio shows whether the load is linear), what a CSV source's table holds against the
// size of its file, and a CSV source loaded into a running service (parse, locale names, every
// pair registered) with the peak memory of the load beside the file's size.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "brambleworks/core/csv_parser.h"
#include "brambleworks/scene/file_translation_source.h"
#include "brambleworks/scene/localization_service.h"
#include "engine/scene.h"

namespace {

using Brambleworks::Localization::Locale;
using Brambleworks::Localization::LocalizationService;
using Brambleworks::Localization::Source::CsvTranslationSource;
using Brambleworks::Localization::Source::parse_csv_table;
using Brambleworks::Localization::Source::parse_csv_translations;

// A header of `columns` locales and `rows` phrases, each with a text in every column.
std::string csv_text(long columns, long rows, std::size_t text_length) {
  std::string text = "phrase";
  for (long c = 0; c < columns; ++c) text += ",l" + std::to_string(c);
  text += '\n';
  const std::string cell(text_length, 'x');
  for (long r = 0; r < rows; ++r) {
    text += "phrase" + std::to_string(r);
    for (long c = 0; c < columns; ++c) text += ',' + cell;
    text += '\n';
  }
  return text;
}

// Seconds to parse `text`; `held` gets the bytes the table keeps.
double seconds_to_parse(const std::string& text, std::size_t& held) {
  const auto start = std::chrono::steady_clock::now();
  auto parsed = parse_csv_table(text, "bench.csv");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  held = parsed.table.held_bytes();
  return took.count();
}

// Counters: the parse of N columns, of N/2, and their ratio (2 or less is linear); the bytes the
// N-column table keeps over its file's size.
void BM_CsvColumnsBesideHalf(benchmark::State& state) {
  const std::string full = csv_text(state.range(0), 3, 4);
  const std::string half = csv_text(state.range(0) / 2, 3, 4);
  double full_s = 0, half_s = 0;
  std::size_t held = 0;
  for (auto _ : state) {
    half_s += seconds_to_parse(half, held);
    full_s += seconds_to_parse(full, held);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["half_s"] = half_s / n;
  state.counters["full_s"] = full_s / n;
  state.counters["full_over_half"] = full_s / half_s;
  state.counters["file_MB"] = static_cast<double>(full.size()) / 1e6;
  state.counters["held_over_file"] = static_cast<double>(held) / static_cast<double>(full.size());
}
BENCHMARK(BM_CsvColumnsBesideHalf)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Counters: the heap a CSV source's table keeps (the parse's result, alive) over the file's size,
// by mallinfo2 and as the table counts it, beside the same texts in the phrase table the other
// sources fill, for a typical file (phrases in six locales, texts of
// 40 characters), a very wide header of 4-byte cells and a tall file of short phrases and cells.
void BM_CsvHeldOverFileSize(benchmark::State& state) {
  std::string text;
  if (state.range(0) == 0) text = csv_text(6, 5000, 40);
  if (state.range(0) == 1) text = csv_text(100000, 3, 4);
  if (state.range(0) == 2) text = csv_text(2, 200000, 2);
  double held = 0, counted = 0, reference = 0;
  for (auto _ : state) {
    std::size_t before = mallinfo2().uordblks;
    auto parsed = parse_csv_table(text, "bench.csv");
    held = static_cast<double>(mallinfo2().uordblks - before);
    counted = static_cast<double>(parsed.table.held_bytes());
    benchmark::DoNotOptimize(parsed.table.size());
    // The reference: the same texts in the phrase table the other sources fill.
    before = mallinfo2().uordblks;
    auto table = parse_csv_translations(text, "bench.csv");
    reference = static_cast<double>(mallinfo2().uordblks - before);
    benchmark::DoNotOptimize(table.translations.size());
  }
  state.counters["held_over_file"] = held / static_cast<double>(text.size());
  state.counters["phrase_table_over_file"] = reference / static_cast<double>(text.size());
  state.counters["counted_over_file"] = counted / static_cast<double>(text.size());
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_CsvHeldOverFileSize)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The process's resident memory now and at its peak since the last reset_peak, in bytes (0 when
// /proc does not say).
std::size_t status_bytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(std::string(field).size())) * 1024;
  return 0;
}
// Gives freed heap back first, so that a load cannot hide its peak in room an earlier one left.
void reset_peak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

Locale Named(const char* name) {
  return Locale(std::string(name), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, false);
}

struct SourceLoad {
  double seconds = 0;
  double peak_bytes = 0;  // resident memory the load added at its peak
};

// A scene whose service runs on the built-in locales, and a CSV source of `text` loaded at its
// first frame: the time from creating the source to the end of that frame, and its peak memory.
SourceLoad load_into_service(const std::string& text) {
  skimlark::Scene scene;
  auto service = std::make_unique<LocalizationService>();
  service->_databasePreset = LocalizationService::DatabasePreset::Locales;
  service->_locales = {Named("en")};
  service->_defaultLocale = Named("en");
  service->_currentLocale = Named("en");
  service->_saveLocale = false;
  scene.create_object("Localization").attach(std::move(service));
  scene.step(1.0f / 60.0f);
  reset_peak();
  const std::size_t before = status_bytes("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  auto source = std::make_unique<CsvTranslationSource>();
  source->_textAsset = skimlark::TextAsset{"wide.csv", text, true};
  scene.create_object("Texts").attach(std::move(source));
  scene.step(1.0f / 60.0f);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const std::size_t peak = status_bytes("VmHWM:");
  return {took.count(), peak > before ? static_cast<double>(peak - before) : 0.0};
}

// Counters: a CSV source of one phrase in N locale columns loaded into a service, beside N/2 in
// the same run, and their ratio (2 or less is linear); the load's peak memory over the file's size.
void BM_CsvSourceLoadBesideHalf(benchmark::State& state) {
  const std::string full = csv_text(state.range(0), 1, 4);
  const std::string half = csv_text(state.range(0) / 2, 1, 4);
  SourceLoad full_load, half_load;
  for (auto _ : state) {
    half_load = load_into_service(half);
    full_load = load_into_service(full);
  }
  state.counters["half_s"] = half_load.seconds;
  state.counters["full_s"] = full_load.seconds;
  state.counters["full_over_half"] = full_load.seconds / half_load.seconds;
  state.counters["file_MB"] = static_cast<double>(full.size()) / 1e6;
  state.counters["peak_MB"] = full_load.peak_bytes / 1e6;
  state.counters["peak_over_file"] = full_load.peak_bytes / static_cast<double>(full.size());
}
// Counters: the parse of N one-cell rows under a two-column header, every one of them a problem,
// beside N/2 in the same run and their ratio; the parse's peak memory over the file's size.
void BM_CsvBadRowsBesideHalf(benchmark::State& state) {
  auto bad_rows = [](long rows) {
    std::string text = "phrase,en\n";
    text.reserve(static_cast<std::size_t>(rows) * 2 + 16);
    for (long r = 0; r < rows; ++r) text += "x\n";
    return text;
  };
  const std::string full = bad_rows(state.range(0));
  const std::string half = bad_rows(state.range(0) / 2);
  double full_s = 0, half_s = 0, peak = 0;
  std::size_t held = 0;
  for (auto _ : state) {
    half_s = seconds_to_parse(half, held);
    reset_peak();
    const std::size_t before = status_bytes("VmRSS:");
    full_s = seconds_to_parse(full, held);
    const std::size_t high = status_bytes("VmHWM:");
    peak = high > before ? static_cast<double>(high - before) : 0.0;
  }
  state.counters["half_s"] = half_s;
  state.counters["full_s"] = full_s;
  state.counters["full_over_half"] = full_s / half_s;
  state.counters["file_MB"] = static_cast<double>(full.size()) / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_over_file"] = peak / static_cast<double>(full.size());
}
BENCHMARK(BM_CsvBadRowsBesideHalf)->Arg(8000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Counts the translation changes delivered to it.
struct ChangeCounter {
  long told = 0;
  void OnChange(const std::string&, const Locale&, const std::optional<std::string>&) { ++told; }
};

// A service whose current locale is `en-GB`, every phrase of a tall CSV source listened to, and
// the source (N phrases with texts in `en` and `en-GB`) loaded at one frame: its changes reach the
// listeners through both the current locale and its neutral parent. Seconds from creating the
// source to the end of that frame.
double seconds_to_deliver_tall(long rows, long& told) {
  std::string text = "phrase,en,en-GB\n";
  for (long r = 0; r < rows; ++r) text.append("p").append(std::to_string(r)).append(",a,b\n");
  skimlark::Scene scene;
  auto service = std::make_unique<LocalizationService>();
  service->_databasePreset = LocalizationService::DatabasePreset::Locales;
  service->_locales = {Named("en"), Named("en-GB")};
  service->_defaultLocale = Named("en");
  service->_currentLocale = Named("en-GB");
  service->_saveLocale = false;
  scene.create_object("Localization").attach(std::move(service));
  scene.step(1.0f / 60.0f);
  ChangeCounter counter;
  using Delegate = LocalizationService::TranslationChangeDelegate;
  for (long r = 0; r < rows; ++r)
    LocalizationService::AddTranslationChangeListener(
        std::string("p").append(std::to_string(r)),
        Delegate::Listener::bind<&ChangeCounter::OnChange>(&counter));
  const auto start = std::chrono::steady_clock::now();
  auto source = std::make_unique<CsvTranslationSource>();
  source->_textAsset = skimlark::TextAsset{"tall.csv", text, true};
  scene.create_object("Texts").attach(std::move(source));
  scene.step(1.0f / 60.0f);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  told = counter.told;
  return took.count();
}

// Counters: delivering the changes of N listened phrases of a regional locale and its parent,
// beside N/2 in the same run, and their ratio (2 or less is linear).
void BM_CsvRegionalChangesBesideHalf(benchmark::State& state) {
  double full_s = 0, half_s = 0;
  long told = 0, half_told = 0;
  for (auto _ : state) {
    half_s = seconds_to_deliver_tall(state.range(0) / 2, half_told);
    full_s = seconds_to_deliver_tall(state.range(0), told);
  }
  if (told != state.range(0)) state.SkipWithError("each listened phrase must be told once");
  state.counters["half_s"] = half_s;
  state.counters["full_s"] = full_s;
  state.counters["full_over_half"] = full_s / half_s;
}
BENCHMARK(BM_CsvRegionalChangesBesideHalf)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_CsvSourceLoadBesideHalf)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
