// A 42-minute round of the game scene, simulated headless at 60 frames a second: long enough for
// the pace routine to reach its limit (speed 7, a spawn every 0.1 s), the busiest the game gets.
// An autopilot taps the ball toward the largest gap of the next column. At the limit the columns
// stand 0.7 units apart and no path stays open, so the ball flies as a ghost: its collider is
// switched off and the round never ends, while walls and pickups still spawn, scroll and leave
// at the left edge.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>

#include "bench/engine_allocations.h"
#include "brambleworks/scene/register.h"
#include "engine/physics.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "engine/settings_store.h"
#include "game/move.h"
#include "game/register.h"
#include "tests/game/services.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRoundFrames = 42 * 60 * 60;  // 151,200

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Height to aim for: the middle of the largest free run of the nearest column ahead of the ball.
float target_height(const skimlark::Scene& scene, float current) {
  float nearest = 1e9f;
  std::array<bool, 14> taken{};
  for (skimlark::Object* o : scene.objects()) {
    if (o->is_template() || !o->active_in_hierarchy()) continue;
    const std::string& tag = o->tag();
    if (tag != "wallb" && tag != "wallr") continue;
    const skimlark::Vec3 p = o->world_position();
    if (p.x < -0.5f || p.x > nearest + 0.01f) continue;
    if (p.x < nearest - 0.01f) {
      nearest = p.x;
      taken.fill(false);
    }
    const int h = static_cast<int>(std::lround(p.y));
    if (h >= 0 && h < static_cast<int>(taken.size())) taken[static_cast<std::size_t>(h)] = true;
  }
  if (nearest > 1e8f) return current;
  int best_start = 2, best_length = 0;
  for (int h = 2; h <= 11;) {
    if (taken[static_cast<std::size_t>(h)]) {
      ++h;
      continue;
    }
    int end = h;
    while (end <= 11 && !taken[static_cast<std::size_t>(end)]) ++end;
    if (end - h > best_length) best_start = h, best_length = end - h;
    h = end;
  }
  return static_cast<float>(best_start) + static_cast<float>(best_length - 1) / 2.0f;
}

// The autopilot's look at the field and its tap: the player's side of a frame.
void steer(skimlark::Scene& scene, game::move& ball, skimlark::Rigidbody& body, float& target) {
  if (scene.time().frame % 6 == 0) target = target_height(scene, target);
  const float y = ball.object().world_position().y;
  if (y < target && body.velocity.y < -1.5f) scene.input().touch_began(0, {});
}

void step(skimlark::Scene& scene, game::move& ball, skimlark::Rigidbody& body, float& target) {
  steer(scene, ball, body, target);
  scene.step(kFrame);
}

void BM_GameRound(benchmark::State& state) {
  game::register_game_types();
  Brambleworks::Localization::register_localization_components();
  skimlark::Platform platform;
  platform.seed(42);
  platform.system_language = "English";
  for (auto _ : state) {
    state.PauseTiming();
    skimlark::SettingsStore store;
    store.set_int("playedbefore", 1);
    game_test::Services services(platform);
    skimlark::Scene scene;
    scene.set_settings(store);
    services.provide_to(scene);
    skimlark::load_scene_file(scene, SKIMLARK_SOURCE_DIR "/assets/scenes/game.json");
    skimlark::Object* ball_object = scene.find("ball");
    game::move& ball = *ball_object->get_component<game::move>();
    skimlark::Rigidbody& body = *ball_object->get_component<skimlark::Rigidbody>();
    if (auto* collider = ball_object->get_component<skimlark::SphereCollider>()) collider->set_enabled(false);
    float target = 8.0f;

    // The first round after start-up always fails its start check and restarts by itself.
    scene.step(kFrame);
    ball.Startb();
    while (ball.firstplay || !ball.gamestart || !ball.player) step(scene, ball, body, target);
    state.ResumeTiming();

    // The frames at the pace limit, timed on their own after the round: the busiest frames a
    // player meets, beside the round's average.
    using Clock = std::chrono::steady_clock;
    Clock::duration at_limit{};
    std::int64_t limit_frames = 0;
    int most_walls = 0;
    auto walls_now = [&] {
      int walls = 0;
      for (skimlark::Object* o : scene.objects())
        if (!o->is_template() && o->active_in_hierarchy() && (o->tag() == "wallb" || o->tag() == "wallr"))
          ++walls;
      return walls;
    };
    long rss_warm = 0;
    const std::size_t allocations_at_start = heap_allocations();
    std::size_t allocations_after_minute = 0;
    std::size_t most_in_a_frame = 0;
    for (int frame = 0; frame < kRoundFrames; ++frame) {
      const std::size_t before = heap_allocations();
      step(scene, ball, body, target);
      if (frame >= 60 * 60) {
        const std::size_t made = heap_allocations() - before;
        allocations_after_minute += made;
        most_in_a_frame = std::max(most_in_a_frame, made);
      }
      if (frame == 10 * 60 * 60) rss_warm = peak_rss_kib();
    }
    const std::size_t allocations = heap_allocations() - allocations_at_start;

    state.PauseTiming();
    // A further minute at the limit, each frame timed, once the field is as full as it gets.
    // Each frame as the game runs it, without the autopilot's look at the field before it.
    for (int frame = 0; frame < 60 * 60; ++frame) {
      steer(scene, ball, body, target);
      const Clock::time_point started = Clock::now();
      scene.step(kFrame);
      if (frame >= 10 * 60) {
        at_limit += Clock::now() - started;
        ++limit_frames;
      }
      if (frame % 60 == 0) most_walls = std::max(most_walls, walls_now());
    }
    state.counters["frames"] = kRoundFrames;
    state.counters["time_per_frame"] = benchmark::Counter(
        static_cast<double>(kRoundFrames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(kRoundFrames), benchmark::Counter::kIsRate);
    // Seconds per frame (scripts/bench reads them as times per frame).
    state.counters["limit_frame"] =
        limit_frames ? std::chrono::duration<double>(at_limit).count() / static_cast<double>(limit_frames)
                     : 0;
    state.counters["limit_frames"] = static_cast<double>(limit_frames);
    state.counters["walls_at_limit"] = most_walls;
    state.counters["peak_rss_kib"] = static_cast<double>(peak_rss_kib());
    state.counters["rss_growth_after_10min_kib"] = static_cast<double>(peak_rss_kib() - rss_warm);
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["allocs_after_first_minute"] = static_cast<double>(allocations_after_minute);
    state.counters["most_allocs_in_a_later_frame"] = static_cast<double>(most_in_a_frame);
    state.counters["pace_level"] = ball.gamespeed2;
    state.counters["speed"] = ball.speed;
    state.counters["spawn_interval"] = ball.gamespeed;
    state.counters["still_running"] = ball.gamestart && !ball.gameover;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GameRound)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
