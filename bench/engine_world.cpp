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

using engine::Object;
using engine::Scene;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

// Moves left like a wall and wraps round to the right edge, so the field never empties.
class Scroller : public engine::Component {
 public:
  float speed = 5.0f;
  void on_frame() override {
    object().translate_local(Vec3{-1, 0, 0} * speed * scene().time().delta);
    if (object().transform().local_position.x < -6) object().transform().local_position.x += 16;
  }
};

// Rewrites its label every frame, as the game's counters do, reusing the label's buffer.
class Counter : public engine::Component {
 public:
  int count = 0;
  void on_frame() override {
    auto* label = object().get_component<engine::Label>();
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, ++count).ptr;
    label->text.assign("Coins ");
    label->text.append(digits, end);
  }
};

// A screen of 40 walls and pickups in columns (the busiest moment of a round), and the ball.
Object& build_field(Scene& scene, int colliders, bool scrolling) {
  for (int i = 0; i < colliders; ++i) {
    Object& o = scene.create_object("wall");
    o.set_tag(i % 5 == 4 ? "coin" : "wallb");
    o.transform().local_position = {-6.0f + 16.0f * static_cast<float>(i / 3) / (colliders / 3.0f),
                                    2.0f + 4.0f * static_cast<float>(i % 3), 0};
    auto& body = o.add_component<engine::Rigidbody>();
    body.use_gravity = false;
    body.kinematic = true;
    o.add_component<engine::BoxCollider>().size = {0.8f, 1.0f, 1.0f};
    o.add_component<engine::ShapeRenderer>();
    if (scrolling) o.add_component<Scroller>();
  }
  Object& ball = scene.create_object("ball");
  ball.set_tag("Player");
  ball.transform().local_position = {0, 6, 0};
  ball.add_component<engine::Rigidbody>().use_gravity = false;
  ball.add_component<engine::SphereCollider>().radius = 0.35f;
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
    o.add_component<engine::Label>().text.reserve(32);
    o.add_component<Counter>();
  }
  for (int i = 0; i < 120; ++i) scene.step(kFrame);
  std::size_t before = heap_allocations();
  for (auto _ : state) scene.step(kFrame);
  report_allocations(state, before);
}
BENCHMARK(BM_HeadlessFrameThirtyMoversTenLabels);

}  // namespace
