// Loading scene files: a file of N objects beside one of N/2 in the same run, so that the ratio
// shows whether doubling a scene at most doubles its load time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/scene.h"
#include "engine/scene_file.h"
#include "engine/widgets.h"

namespace {

// N objects under one root, each with a position, a scale and a label, like a big menu.
std::string scene_text(long objects) {
  std::string text = R"({"objects": [{"name": "Canvas", "children": [)";
  for (long i = 0; i < objects; ++i) {
    if (i) text += ',';
    text += R"({"name": "item )" + std::to_string(i) + R"(", "tag": "row", "position": [)" +
            std::to_string(i % 500) +
            R"(, 1.5, 0], "scale": [1, 1, 1], "components": [{"type": "Label", "text": "Row )" +
            std::to_string(i) + R"("}]})";
  }
  return text + "]}]}";
}

double seconds_to_load(const std::string& text) {
  skimlark::Scene scene;
  const auto start = std::chrono::steady_clock::now();
  skimlark::load_scene_text(scene, text, "bench.json");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(scene.objects().size());
  return took.count();
}

// Counters: the load of N objects, of N/2, and their ratio (2 or less is linear).
void BM_LoadSceneBesideHalf(benchmark::State& state) {
  skimlark::register_engine_components();
  const std::string full = scene_text(state.range(0));
  const std::string half = scene_text(state.range(0) / 2);
  double full_s = 0, half_s = 0;
  for (auto _ : state) {
    half_s += seconds_to_load(half);
    full_s += seconds_to_load(full);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["half_s"] = half_s / n;
  state.counters["full_s"] = full_s / n;
  state.counters["full_over_half"] = full_s / half_s;
  state.counters["file_MB"] = static_cast<double>(full.size()) / 1e6;
}
BENCHMARK(BM_LoadSceneBesideHalf)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
