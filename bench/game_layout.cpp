// check-layout on the game's start screen with the window's fonts, measured as the text library
// measures them, beside one frame of the same scene measured in the same run; and the first
// check-layout of a process, which opens the fonts on its way, beside a later one.

#include <benchmark/benchmark.h>

#include <chrono>

#include "brambleworks/scene/register.h"
#include "engine/backend/text_measure_ft.h"
#include "engine/canvas.h"
#include "engine/internal/layout_check.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "engine/settings_store.h"
#include "game/register.h"
#include "tests/game/services.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_CheckLayoutStartScreen(benchmark::State& state) {
  game::register_game_types();
  Brambleworks::Localization::register_localization_components();
  skimlark::Platform platform;
  platform.system_language = "French";
  game_test::Services services(platform);
  std::unique_ptr<skimlark::TextMeasurer> measurer = skimlark::backend::make_default_ft_text_measurer();
  if (!measurer) {
    state.SkipWithError("the window's fonts cannot be opened");
    return;
  }
  // A player who has seen the instructions, on the start screen.
  skimlark::SettingsStore store;
  store.set_int("playedbefore", 1);
  skimlark::Scene scene;
  scene.set_settings(store);
  services.provide_to(scene);
  skimlark::load_scene_file(scene, SKIMLARK_SOURCE_DIR "/assets/scenes/game.json");
  for (int i = 0; i < 3; ++i) scene.step(kFrame);
  const skimlark::Layout layout = skimlark::Layout::of(scene);

  using Clock = std::chrono::steady_clock;
  Clock::duration check{}, frame{};
  std::size_t problems = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    problems += skimlark::check_layout(scene, layout, *measurer).size();
    auto middle = Clock::now();
    scene.step(kFrame);
    auto end = Clock::now();
    check += middle - start;
    frame += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  // Seconds per check and per frame (the console shows them with SI prefixes: 25u is 25 µs).
  state.counters["check_layout"] = std::chrono::duration<double>(check).count() / n;
  state.counters["frame"] = std::chrono::duration<double>(frame).count() / n;
  state.counters["ratio"] = static_cast<double>(check.count()) / static_cast<double>(frame.count());
  state.counters["problems"] = static_cast<double>(problems) / n;
}
BENCHMARK(BM_CheckLayoutStartScreen)->Unit(benchmark::kMicrosecond);

void BM_CheckLayoutFirstInProcess(benchmark::State& state) {
  game::register_game_types();
  Brambleworks::Localization::register_localization_components();
  skimlark::Platform platform;
  platform.system_language = "French";
  game_test::Services services(platform);
  skimlark::SettingsStore store;
  store.set_int("playedbefore", 1);
  skimlark::Scene scene;
  scene.set_settings(store);
  services.provide_to(scene);
  skimlark::load_scene_file(scene, SKIMLARK_SOURCE_DIR "/assets/scenes/game.json");
  for (int i = 0; i < 3; ++i) scene.step(kFrame);
  const skimlark::Layout layout = skimlark::Layout::of(scene);

  using Clock = std::chrono::steady_clock;
  Clock::duration first{}, later{};
  for (auto _ : state) {
    // As a process's first: the font library started, the fonts opened, by the first check.
    auto start = Clock::now();
    std::unique_ptr<skimlark::TextMeasurer> measurer = skimlark::backend::make_default_ft_text_measurer();
    if (!measurer) {
      state.SkipWithError("the window's fonts cannot be opened");
      return;
    }
    skimlark::check_layout(scene, layout, *measurer);
    auto middle = Clock::now();
    skimlark::check_layout(scene, layout, *measurer);
    auto end = Clock::now();
    first += middle - start;
    later += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_check"] = std::chrono::duration<double>(first).count() / n;  // seconds
  state.counters["later_check"] = std::chrono::duration<double>(later).count() / n;
}
BENCHMARK(BM_CheckLayoutFirstInProcess)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
