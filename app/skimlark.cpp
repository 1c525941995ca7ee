// skimlark: plays the game in a window, or with --headless runs a scene driven by a script.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "app/localization_commands.h"
#include "app/options.h"
#include "app/stand_ins.h"
#include "engine/files.h"
#include "engine/load_error.h"
#include "engine/platform.h"
#include "engine/runner.h"
#include "engine/runner_world.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "engine/settings_store.h"
#include "engine/widgets.h"
#include "localization/register.h"
#include "localization/source/file_translation_source.h"
#include "game/register.h"
#include "game/runner_parts.h"
#ifdef SKIMLARK_WINDOW
#include "engine/backend/window.h"
#endif

namespace {

constexpr int kUsageError = 2;

// Runs without --scene play the game scene of this source tree.
std::string default_scene() { return std::string(SKIMLARK_SOURCE_DIR) + "/assets/scenes/game.json"; }

int fail(const std::string& message) {
  std::cerr << "skimlark: " << message << '\n';
  return kUsageError;
}

int run_headless(const app::Options& options) {
  engine::Platform& platform = engine::Platform::instance();
  platform.read_environment();
  // A headless run is the same every time unless asked otherwise.
  platform.seed(0);
  app::apply_to_platform(options, platform);
  platform.record_links = true;

  const bool from_stdin = options.script.empty() || options.script == "-";
  const std::string script_name = from_stdin ? "<stdin>" : options.script;
  std::istringstream script_file;
  if (!from_stdin) {
    std::string text;
    if (engine::FileError error = engine::read_whole_file(options.script, engine::kScriptCap, text))
      return fail("cannot read script '" + options.script + "': " + error.reason);
    script_file.str(std::move(text));
  }
  std::istream& script = from_stdin ? std::cin : script_file;

  const std::filesystem::path data_dir =
      app::resolve_data_dir(options, [](const char* name) { return std::getenv(name); });
  if (data_dir.empty()) return fail("no data directory: set HOME or pass --data-dir DIR");

  game::register_game_types();
  try {
    // The store outlives the scene that writes to it, but opens after the runner so that a
    // line about a damaged store is in the first dump's log.
    std::optional<engine::SettingsStore> store;
    engine::Scene scene;
    engine::Runner runner(scene, options.fps);
    engine::add_world_commands(runner);
    app::start_stand_ins(options, data_dir, &runner);
    app::add_localization_commands(runner);
    game::add_game_runner_parts(runner);
    store.emplace(data_dir / "settings.sqlite");
    scene.set_settings(*store);
    runner.start_local_clock(options.now ? *options.now : platform.local_now());
    engine::load_scene_file(scene, options.scene.empty() ? default_scene() : options.scene);

    engine::ScriptError error = runner.run_script(script, std::cout);
    store->flush();
    if (error.line != 0) {
      std::cerr << script_name << ':' << error.line << ": " << error.reason << '\n';
      return kUsageError;
    }
  } catch (const engine::LoadError& e) {
    std::cerr << e.what() << '\n';
    return kUsageError;
  }
  return 0;
}

int run_windowed(const app::Options& options) {
#ifndef SKIMLARK_WINDOW
  (void)options;
  return fail("this build has no window (SDL2, SDL2_ttf or SDL2_mixer were missing); run with --headless");
#else
  // Before anything is loaded, so that a machine without a display gets one line and nothing else.
  if (std::string why = engine::backend::no_display_reason(); !why.empty()) {
    std::cerr << "skimlark: " << why << '\n';
    return engine::backend::kNoDisplay;
  }
  engine::Platform& platform = engine::Platform::instance();
  platform.read_environment();
  // A player gets fresh random numbers every game unless --seed asks for a repeat.
  if (!options.seed) platform.seed(std::random_device{}());
  app::apply_to_platform(options, platform);
  platform.record_links = false;

  const std::filesystem::path data_dir =
      app::resolve_data_dir(options, [](const char* name) { return std::getenv(name); });
  if (data_dir.empty()) return fail("no data directory: set HOME or pass --data-dir DIR");

  game::register_game_types();
  Brambleworks::Localization::register_localization_components();
  app::start_stand_ins(options, data_dir, nullptr);
  try {
    engine::SettingsStore store(data_dir / "settings.sqlite");
    engine::Scene scene;
    scene.set_settings(store);
    engine::load_scene_file(scene, options.scene.empty() ? default_scene() : options.scene);
    engine::backend::WindowOptions window;
    window.screenshot = options.screenshot;
    window.frames = options.frames;
    const int result = engine::backend::run_window(scene, window);
    store.flush();
    return result;
  } catch (const engine::LoadError& e) {
    std::cerr << e.what() << '\n';
    return kUsageError;
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  app::ParsedOptions parsed = app::parse_options(argc, argv);
  if (!parsed.error.empty()) return fail(parsed.error);
  const app::Options& options = parsed.options;
  if (options.help) {
    std::cout << app::usage();
    return 0;
  }
  // Translators see their edits of translation files while the game runs in the window.
  Brambleworks::Localization::Source::FileTranslationSource::watch_files = !options.headless;
  try {
    return options.headless ? run_headless(options) : run_windowed(options);
  } catch (const std::exception& e) {
    std::cerr << "skimlark: internal error: " << e.what() << '\n';
    return 1;
  }
}
