// Feeds arbitrary bytes to the headless runner as a script over the game scene: it must never
// crash, whatever the lines; a bad line stops the script with its number. Inputs that would run
// more than ten minutes of game time are skipped, so that every run stays short.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "brambleworks/scene/register.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/runner.h"
#include "engine/runner_world.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "game/config.h"
#include "game/register.h"
#include "game/runner_parts.h"
#include "sdk/advertising.h"
#include "sdk/analytics.h"
#include "sdk/notifications.h"
#include "sdk/runner_commands.h"
#include "tests/game/services.h"

namespace {

// The game seconds the frames and wait lines of `script` ask for, read generously.
double asked_seconds(std::string_view script, int fps) {
  double total = 0;
  std::size_t pos = 0;
  while ((pos = script.find_first_of("fw", pos)) != std::string_view::npos) {
    const bool frames = script.substr(pos, 6) == "frames";
    const bool wait = script.substr(pos, 4) == "wait";
    pos += 1;
    if (!frames && !wait) continue;
    const std::string rest(script.substr(pos + (frames ? 5 : 3), 40));
    const double n = std::strtod(rest.c_str(), nullptr);
    if (n != n) continue;
    total += frames ? n / fps : n;
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    skimlark::set_log_handler([](skimlark::LogType, std::string_view, const skimlark::Object*) {});
    game::register_game_types();
    // The game scene holds the localization service and sources of its texts.
    Brambleworks::Localization::register_localization_components();
    return true;
  }();
  (void)ready;
  constexpr int kFps = 10;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  if (asked_seconds(script, kFps) > 600) return 0;
  skimlark::Platform platform;
  game_test::Services services(platform);
  skimlark::Scene scene;
  services.provide_to(scene);
  skimlark::Runner runner(scene, kFps);
  skimlark::add_world_commands(runner);
  sdk::add_runner_commands(runner, {services.ads, services.analytics, services.notifications});
  game::add_game_runner_parts(runner);
  runner.start_local_clock(skimlark::LocalDateTime{2026, 1, 5, 10, 0, 0});
  skimlark::load_scene_file(scene, SKIMLARK_SOURCE_DIR "/assets/scenes/game.json");
  std::istringstream in{std::string(script)};
  std::ostringstream out;
  const skimlark::ScriptError error = runner.run_script(in, out);
  if (error.line < 0 || (error.line > 0 && error.reason.empty())) std::abort();
  return 0;
}
