// Cost of the package's log lines and of the composite formatter behind them.
#include <benchmark/benchmark.h>

#include <string_view>

#include "brambleworks/core/composite_format.h"
#include "brambleworks/scene/bramble_behaviour.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace {

using namespace Brambleworks::Common;

// An empty tag: it is never instantiated here and serves only as the template argument that picks
// a logger for the static log calls.
class LocaleDatabase {};
class LocalizationService : public BrambleBehaviour {
 public:
  // Fills one placeholder from an int and one from a string, so 5 gives "selected 5 of locales".
  void Line(int value) const { LogLog("selected {0} of {1}", value, "locales"); }
};

void BM_FormatPlaceholders(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = Format("[Static] registering global instance to {0} ({1}).", "Localization", 847);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatPlaceholders);

void BM_FormatTwoDecimals(benchmark::State& state) {
  // Starts at 3.5, formatted as "3.50", and grows by 0.001 a pass so that the input is not the
  // same constant each time.
  float value = 3.5f;
  for (auto _ : state) {
    std::string text = Format("{0:0.00}", value);
    benchmark::DoNotOptimize(text);
    value += 0.001f;
  }
}
BENCHMARK(BM_FormatTwoDecimals);

// A whole object line: registry lookup, prefix, formatting and the handler (which drops it).
void BM_ObjectLogLine(benchmark::State& state) {
  skimlark::Scene scene;
  auto& service = scene.create_object("Localization").add_component<LocalizationService>();
  // The handler outlives this function unless put back, so the previous one is kept and
  // reinstalled after the loop; otherwise later benchmarks would log into this one.
  skimlark::LogHandler previous =
      skimlark::set_log_handler([](skimlark::LogType, std::string_view text, const skimlark::Object*) {
        benchmark::DoNotOptimize(text);
      });
  for (auto _ : state) service.Line(5);
  skimlark::set_log_handler(std::move(previous));
}
BENCHMARK(BM_ObjectLogLine);

void BM_StaticLogLine(benchmark::State& state) {
  skimlark::Scene scene;
  skimlark::LogHandler previous =
      skimlark::set_log_handler([](skimlark::LogType, std::string_view text, const skimlark::Object*) {
        benchmark::DoNotOptimize(text);
      });
  for (auto _ : state) SceneObjectLoggerExt::LogLog<LocaleDatabase>("validation passed: {0} locales", 847);
  skimlark::set_log_handler(std::move(previous));
}
BENCHMARK(BM_StaticLogLine);

// A switched-off logger skips formatting altogether.
void BM_SwitchedOffLogLine(benchmark::State& state) {
  // The flag stays on the logger between calls, and the benchmark library may run this function
  // several times, so it is set again after the loop for whatever logs through this type next.
  SceneObjectLoggerExt::GetLoggerByType<LocaleDatabase>().logger.enabled = false;
  for (auto _ : state) SceneObjectLoggerExt::LogLog<LocaleDatabase>("validation passed: {0} locales", 847);
  SceneObjectLoggerExt::GetLoggerByType<LocaleDatabase>().logger.enabled = true;
}
BENCHMARK(BM_SwitchedOffLogLine);

}  // namespace

// Defines main(), so a program can hold only one of these.
BENCHMARK_MAIN();
