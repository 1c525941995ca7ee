// The engine's frame loop: a frame with many per-frame components, delayed calls in bulk, and
// the heap allocations a warm frame makes (which should be none).

#include <benchmark/benchmark.h>

#include "bench/engine_allocations.h"
#include "engine/scene.h"
#include "engine/schema.h"

namespace {

// Moves its object a little every frame, like a scrolling wall.
class Scroller : public skimlark::Component {
 public:
  float speed = 5.0f;
  void on_frame() override {
    object().translate_local(skimlark::Vec3{-1, 0, 0} * speed * scene().time().delta);
  }
  static void describe(skimlark::SchemaBuilder<Scroller>& s) { s.field("speed", &Scroller::speed); }
};

// Schedules a call every frame and restarts a short routine, like a recovering ball and the
// game's self-restarting timers.
class Recovering : public skimlark::Component {
 public:
  int recovered = 0;
  void on_start() override { start_routine(Tick()); }
  void on_frame() override { call_later("Life", 0.25f); }
  void Life() { ++recovered; }
  skimlark::Routine Tick() {
    co_await skimlark::wait_seconds(0.05f);
    start_routine(Tick());
  }
  static void describe(skimlark::SchemaBuilder<Recovering>& s) { s.method("Life", &Recovering::Life); }
};

void register_types() {
  skimlark::register_component<Scroller>("Scroller");
  skimlark::register_component<Recovering>("Recovering");
}

constexpr float kFrame = 1.0f / 60.0f;

void report_allocations(benchmark::State& state, std::size_t before) {
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(heap_allocations() - before),
                                                          benchmark::Counter::kAvgIterations);
}

void BM_FrameWithScrollers(benchmark::State& state) {
  register_types();
  skimlark::Scene scene;
  for (int i = 0; i < state.range(0); ++i) scene.create_object("wall").add_component<Scroller>();
  for (int i = 0; i < 120; ++i) scene.step(kFrame);  // warm
  const std::size_t before = heap_allocations();
  for (auto _ : state) scene.step(kFrame);
  report_allocations(state, before);
}
BENCHMARK(BM_FrameWithScrollers)->Arg(30)->Arg(1000);

void BM_FrameWithRecoveringBall(benchmark::State& state) {
  register_types();
  skimlark::Scene scene;
  for (int i = 0; i < 29; ++i) scene.create_object("wall").add_component<Scroller>();
  scene.create_object("ball").add_component<Recovering>();
  for (int i = 0; i < 120; ++i) scene.step(kFrame);
  const std::size_t before = heap_allocations();
  for (auto _ : state) scene.step(kFrame);
  report_allocations(state, before);
}
BENCHMARK(BM_FrameWithRecoveringBall);

void BM_TenThousandDelayedCalls(benchmark::State& state) {
  register_types();
  skimlark::Scene scene;
  auto& target = scene.create_object("ball").add_component<Recovering>();
  const skimlark::MethodInfo& life = *target.type()->find_method("Life");
  for (auto _ : state) {
    // Spread over ten frames' worth of deadlines, then fired in those frames.
    for (int i = 0; i < 10000; ++i)
      scene.scheduler().call_later(target, life, kFrame * static_cast<float>(i % 10));
    for (int f = 0; f < 11; ++f) scene.step(kFrame);
  }
  benchmark::DoNotOptimize(target.recovered);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandDelayedCalls);

}  // namespace
