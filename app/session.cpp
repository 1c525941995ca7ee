#include "app/session.h"

#include <cstdlib>
#include <random>

#include "app/localization_commands.h"
#include "app/locations.h"
#include "app/stand_ins.h"
#include "brambleworks/scene/localization_service.h"
#include "brambleworks/scene/register.h"
#include "engine/platform.h"
#include "engine/runner_layout.h"
#include "engine/runner_world.h"
#include "engine/scene_file.h"
#include "game/config.h"
#include "game/move.h"
#include "game/register.h"
#include "game/runner_parts.h"
#include "game/texts.h"
#include "sdk/notifications.h"

namespace app {

std::unique_ptr<Session> Session::start(const Options& options, bool scripted, std::string& error) {
  scripted = scripted || options.headless;
  std::unique_ptr<Session> session(new Session());
  skimlark::Platform& platform = session->platform_;
  platform.read_environment();
  // A headless run is the same every time unless asked otherwise; a player gets fresh random
  // numbers every game unless --seed asks for a repeat.
  platform.seed(options.headless ? 0 : std::random_device{}());
  apply_to_platform(options, platform);
  // A script's links are recorded for its dumps, never opened.
  platform.record_links = scripted;

  const std::filesystem::path data_dir =
      resolve_data_dir(options, [](const char* name) { return std::getenv(name); });
  if (data_dir.empty()) {
    error = "no data directory: set HOME or pass --data-dir DIR";
    return nullptr;
  }
  // Runs without --scene play the game scene of the game's data.
  std::string scene = options.scene;
  if (scene.empty()) {
    const std::filesystem::path assets =
        find_assets(options.assets, std::getenv(kAssetsVariable), own_executable(), error);
    if (assets.empty()) return nullptr;
    scene = (assets / "scenes" / "game.json").string();
  }

  game::register_game_types();
  Brambleworks::Localization::register_localization_components();
  skimlark::Scene& run_scene = session->scene_;
  run_scene.set_platform(platform);
  run_scene.provide(session->ads_);
  run_scene.provide(session->analytics_);
  run_scene.provide(session->notifications_);
  run_scene.provide(session->config_);
  if (scripted) {
    skimlark::Runner& runner = session->runner_.emplace(run_scene, options.fps);
    skimlark::add_world_commands(runner);
    add_localization_commands(runner);
    game::add_game_runner_parts(runner);
    skimlark::add_layout_commands(runner);
  }
  start_stand_ins(options, data_dir, {session->ads_, session->analytics_, session->notifications_},
                  session->runner());
  session->config_.load(data_dir);
  session->store_.emplace(data_dir / "settings.sqlite");
  platform.opener_log = data_dir / "opener.log";
  run_scene.set_settings(*session->store_);
  // A script's dates follow its game time only.
  if (session->runner_)
    session->runner_->start_local_clock(options.now ? *options.now : platform.local_now());
  skimlark::load_scene_file(run_scene, scene);
  // A game scene's own texts are shown in the language its controller writes its texts in,
  // chosen from the same system language (without a localization service the request does
  // nothing). Other scenes keep the locale their service chooses.
  if (!run_scene.components_of_type<game::move>().empty()) {
    const std::string_view code = game::language_code(game::language_index(platform.system_language));
    Brambleworks::Localization::LocalizationService::CurrentLocale(
        Brambleworks::Localization::Locale::FromString(std::string(code)));
  }
  // What the scene's start-up scheduled is written once, now.
  session->notifications_.flush();
  return session;
}

Session::~Session() {
  if (store_) store_->flush();
}

}  // namespace app
