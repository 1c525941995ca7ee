#pragma once

// One run of skimlark, headless or in the window, started the same way: the platform set up
// from the options, the data directory found, every component type registered, the settings
// store opened, the SDK stand-ins and the game's settings started, the scene loaded, and, for
// a run driven by a script, the runner with every layer's lines. The session owns the services
// of the run (the platform, the store, the stand-ins, the game's settings) and hands them to
// the scene, where components reach them, and to the runner's lines.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "engine/platform.h"
#include "engine/runner.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "game/config.h"
#include "sdk/advertising.h"
#include "sdk/analytics.h"
#include "sdk/notifications.h"

namespace app {

class Session {
 public:
  /// Starts a run. `scripted` makes the runner (a headless run always is). Returns null with
  /// `error` set to one line when no data directory can be found; a bad scene file throws
  /// skimlark::LoadError.
  static std::unique_ptr<Session> start(const Options& options, bool scripted, std::string& error);
  /// Flushes the settings store.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  skimlark::Scene& scene() { return scene_; }
  skimlark::Platform& platform() { return platform_; }
  /// The advertising stand-in the scene's components call.
  sdk::Advertising& ads() { return ads_; }
  /// The script runner, or null for a run played by hand.
  skimlark::Runner* runner() { return runner_ ? &*runner_ : nullptr; }
  /// Makes every write so far survive a power cut.
  void flush() { store_->flush(); }

 private:
  Session() = default;
  // The services outlive the scene that uses them. The store opens after the runner so that a
  // line about a damaged store is in the first dump's log. The runner outlives the scene too,
  // so that what components log as the scene goes is captured rather than printed after the
  // script's last line.
  skimlark::Platform platform_;
  sdk::Advertising ads_;
  sdk::Analytics analytics_;
  sdk::LocalNotifications notifications_{platform_};
  game::GameConfig config_;
  std::optional<skimlark::SettingsStore> store_;
  std::optional<skimlark::Runner> runner_;
  skimlark::Scene scene_;
};

}  // namespace app
