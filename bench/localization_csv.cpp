// Loading CSV translation files: a header of N locale columns beside one of N/2 in the same run
// (the ratio shows whether the load is linear), and what a CSV source's table holds against the
// size of its file.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <string>

#include "localization/source/csv_parser.h"

namespace {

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

}  // namespace
