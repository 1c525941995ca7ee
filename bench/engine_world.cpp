// The busiest moments of the engine's world: a physics step of the ball against a screen full of
// walls and pickups, and a headless frame with moving objects and labels rewritten every frame.
// Both report heap allocations per iteration, which must stay 0 once warm.

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

#include "bench/engine_allocations.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace {

using skimlark::Object;
using skimlark::Scene;
using skimlark::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

// Moves left like a wall and wraps round to the right edge, so the field never empties.
class Scroller : public skimlark::Component {
 public:
  float speed = 5.0f;
  float width = 16.0f;  // of the field it wraps round
  void on_frame() override {
    object().translate_local(Vec3{-1, 0, 0} * speed * scene().time().delta);
    if (object().transform().local_position.x < -6) object().transform().local_position.x += width;
  }
};

// Rewrites its label every frame, as the game's counters do, reusing the label's buffer.
class Counter : public skimlark::Component {
 public:
  int count = 0;
  void on_frame() override {
    auto* label = object().get_component<skimlark::Label>();
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, ++count).ptr;
    label->text.assign("Coins ");
    label->text.append(digits, end);
  }
};

// A screen of 40 walls and pickups in columns (the busiest moment of a round), and the ball.
// `width` spreads the columns wider for larger counts.
Object& build_field(Scene& scene, int colliders, bool scrolling, float width = 16.0f) {
  for (int i = 0; i < colliders; ++i) {
    Object& o = scene.create_object("wall");
    o.set_tag(i % 5 == 4 ? "coin" : "wallb");
    o.transform().local_position = {-6.0f + width * static_cast<float>(i / 3) / (colliders / 3.0f),
                                    2.0f + 4.0f * static_cast<float>(i % 3), 0};
    auto& body = o.add_component<skimlark::Rigidbody>();
    body.use_gravity = false;
    body.kinematic = true;
    o.add_component<skimlark::BoxCollider>().size = {0.8f, 1.0f, 1.0f};
    o.add_component<skimlark::ShapeRenderer>();
    if (scrolling) o.add_component<Scroller>().width = width;
  }
  Object& ball = scene.create_object("ball");
  ball.set_tag("Player");
  ball.transform().local_position = {0, 6, 0};
  ball.add_component<skimlark::Rigidbody>().use_gravity = false;
  ball.add_component<skimlark::SphereCollider>().radius = 0.35f;
  return ball;
}

void report_allocations(benchmark::State& state, std::size_t before) {
  state.counters["allocs_per_iter"] = benchmark::Counter(static_cast<double>(heap_allocations() - before) /
                                                         static_cast<double>(state.iterations()));
}

void BM_PhysicsStepOneBodyFortyMovingColliders(benchmark::State& state) {
  Scene scene;
  build_field(scene, 40, false);
  std::vector<Object*> walls;
  for (Object* o : scene.objects())
    if (o->name() == "wall") walls.push_back(o);
  auto move_walls = [&] {
    for (Object* w : walls) {
      auto& p = w->transform().local_position;
      p.x -= 5.0f * kFrame;
      if (p.x < -6) p.x += 16;
    }
  };
  for (int i = 0; i < 120; ++i) {  // warm: every pair has touched and parted
    move_walls();
    scene.physics().step(scene, kFrame);
  }
  std::size_t before = heap_allocations();
  for (auto _ : state) {
    move_walls();
    scene.physics().step(scene, kFrame);
  }
  report_allocations(state, before);
}
BENCHMARK(BM_PhysicsStepOneBodyFortyMovingColliders);

void BM_HeadlessFrameThirtyMoversTenLabels(benchmark::State& state) {
  Scene scene;
  build_field(scene, 30, true);
  for (int i = 0; i < 10; ++i) {
    Object& o = scene.create_object("counter");
    o.add_component<skimlark::Label>().text.reserve(32);
    o.add_component<Counter>();
  }
  for (int i = 0; i < 120; ++i) scene.step(kFrame);
  std::size_t before = heap_allocations();
  for (auto _ : state) scene.step(kFrame);
  report_allocations(state, before);
}
BENCHMARK(BM_HeadlessFrameThirtyMoversTenLabels);

// The reference for the frame above: the same moves and label writes as a bare loop over arrays.
void BM_BareLoopThirtyMoversTenLabels(benchmark::State& state) {
  std::vector<Vec3> positions(30);
  for (std::size_t i = 0; i < positions.size(); ++i) positions[i].x = static_cast<float>(i % 16) - 6.0f;
  std::vector<std::string> labels(10);
  for (std::string& l : labels) l.reserve(32);
  int count = 0;
  for (auto _ : state) {
    for (Vec3& p : positions) {
      p.x -= 5.0f * kFrame;
      if (p.x < -6) p.x += 16;
    }
    ++count;
    for (std::string& l : labels) {
      char digits[16];
      auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
      l.assign("Coins ");
      l.append(digits, end);
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(labels.data());
  }
}
BENCHMARK(BM_BareLoopThirtyMoversTenLabels);

// A frame of N scrolling kinematic colliders and the ball, as dense as the 30 above (columns of
// three 1.6 units apart), so that the cost per object can be compared across sizes: it should
// not grow with the count.
void BM_FrameScrollingColliders(benchmark::State& state) {
  Scene scene;
  const int count = static_cast<int>(state.range(0));
  build_field(scene, count, true, 1.6f * static_cast<float>(count) / 3.0f);
  for (int i = 0; i < 120; ++i) scene.step(kFrame);
  std::size_t before = heap_allocations();
  for (auto _ : state) scene.step(kFrame);
  report_allocations(state, before);
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameScrollingColliders)->Arg(30)->Arg(300)->Arg(1000)->Arg(10000);

// N pairs touching at once, every step: N resting dynamic spheres, each inside a box of its own.
void BM_PhysicsStepTouchingPairs(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < state.range(0); ++i) {
    const Vec3 at{static_cast<float>(i) * 3.0f, 0, 0};
    Object& box = scene.create_object("box");
    box.transform().local_position = at;
    box.add_component<skimlark::BoxCollider>();
    Object& ball = scene.create_object("ball");
    ball.transform().local_position = at;
    ball.add_component<skimlark::Rigidbody>().use_gravity = false;
    ball.add_component<skimlark::SphereCollider>();
  }
  for (int i = 0; i < 3; ++i) scene.physics().step(scene, kFrame);
  std::size_t before = heap_allocations();
  for (auto _ : state) scene.physics().step(scene, kFrame);
  report_allocations(state, before);
  state.counters["per_pair"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStepTouchingPairs)->Arg(27)->Arg(270)->Arg(900);

}  // namespace
