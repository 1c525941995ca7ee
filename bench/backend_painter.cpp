// Drawing one busy frame of the game in the window's software renderer: the round at the pace
// limit (speed 7, a column every 0.1 s, so about twenty columns on the field) with pickup sparks
// in the air, every label and the banner. The figure to hold is the frame budget of 16.7 ms at
// 60 frames a second; beside it, in the same run, the least any frame costs (clearing the
// canvas) as the reference for this machine.

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "brambleworks/scene/register.h"
#include "engine/backend/painter.h"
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
constexpr double kBudgetSeconds = 1.0 / 60.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The ball as a ghost that keeps a steady height, so the round never ends.
void hold_ball(skimlark::Object& ball) {
  ball.transform().local_position = {0, 7, 0};
  if (auto* body = ball.get_component<skimlark::Rigidbody>()) body->velocity = {0, 0, 0};
}

void BM_DrawBusyFrame(benchmark::State& state) {
  game::register_game_types();
  Brambleworks::Localization::register_localization_components();
  skimlark::Platform platform;
  platform.seed(42);
  platform.system_language = "English";
  game_test::Services services(platform);
  TTF_Init();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!surface || !renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    skimlark::SettingsStore store;
    store.set_int("playedbefore", 1);
    skimlark::Scene scene;
    scene.set_settings(store);
    services.provide_to(scene);
    skimlark::load_scene_file(scene, SKIMLARK_SOURCE_DIR "/assets/scenes/game.json");
    skimlark::Object& ball_object = *scene.find("ball");
    game::move& ball = *ball_object.get_component<game::move>();
    if (auto* collider = ball_object.get_component<skimlark::SphereCollider>()) collider->set_enabled(false);
    skimlark::backend::Painter painter(renderer, skimlark::backend::Fonts{});
    const skimlark::PixelRect view{0, 0, 540, 960};

    // The first round restarts itself; then the pace goes to its limit and the field fills.
    scene.step(kFrame);
    ball.Startb();
    while (ball.firstplay || ball.gameover || !ball.gamestart || !ball.player) {
      hold_ball(ball_object);
      scene.step(kFrame);
    }
    ball.speed = 7;
    ball.gamespeed = 0.1f;
    // Every sixth frame a coin is brought to the ball and taken the next frame, as the ball
    // would take it: the sparks never die down.
    skimlark::ObjectRef taken;
    auto feed_sparks = [&](int n) {
      if (taken) {
        scene.destroy(*taken.get());
        taken = {};
        return;
      }
      if (n % 6 != 0) return;
      for (skimlark::Object* o : scene.objects())
        if (!o->is_template() && o->active_in_hierarchy() && o->tag() == "coin" && !o->is_being_destroyed()) {
          o->transform().local_position = {0.3f, 7.2f, 0};
          taken = o;
          return;
        }
    };
    auto draw = [&] {
      painter.draw(scene, skimlark::Layout::of(scene), view);
      SDL_RenderFlush(renderer);  // the software renderer draws its batch here
    };
    int n = 0;
    for (; n < 180; ++n) {
      feed_sparks(n);
      hold_ball(ball_object);
      scene.step(kFrame);
      draw();
    }

    double busy = 0, clear = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
      // The reference: only the clear that starts every frame.
      auto start = std::chrono::steady_clock::now();
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      SDL_RenderFlush(renderer);
      clear += seconds_since(start);

      feed_sparks(n++);
      hold_ball(ball_object);
      scene.step(kFrame);
      start = std::chrono::steady_clock::now();
      draw();
      const double spent = seconds_since(start);
      busy += spent;
      state.SetIterationTime(spent);
      ++frames;
    }
    int walls = 0;
    for (skimlark::Object* o : scene.objects())
      if (!o->is_template() && o->active_in_hierarchy() && (o->tag() == "wallb" || o->tag() == "wallr"))
        ++walls;
    const double per_frame = busy / static_cast<double>(frames);
    const double reference = clear / static_cast<double>(frames);
    state.counters["frame_ms"] = per_frame * 1e3;
    state.counters["budget_share"] = per_frame / kBudgetSeconds;
    state.counters["clear_ms"] = reference * 1e3;
    state.counters["clear"] = reference;  // seconds, for scripts/bench
    state.counters["frame_over_clear"] = per_frame / reference;
    state.counters["walls"] = walls;
    state.counters["speed"] = ball.speed;
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  TTF_Quit();
}
BENCHMARK(BM_DrawBusyFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
