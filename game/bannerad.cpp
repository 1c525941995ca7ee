/*
 * Settles the advertising identifier, initialises the SDK, then leaves a routine to poll the
 * placement and show the banner.
 */
#include "game/bannerad.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "game/config.h"
#include "sdk/advertising.h"

namespace game {

void Bannerad::describe(skimlark::SchemaBuilder<Bannerad>& s) {
  s.field("gameId", &Bannerad::gameId);
  s.field("placementId", &Bannerad::placementId);
  s.field("testMode", &Bannerad::testMode);
}

void Bannerad::on_create() {
  // The scene's own identifier wins; the configured one fills only an empty field.
  if (gameId.empty()) gameId = scene().service<GameConfig>().ad_game_id;
  scene().service<sdk::Advertising>().initialise(gameId, testMode);
  start_routine(ShowBannerWhenReady());
}

skimlark::Routine Bannerad::ShowBannerWhenReady() {
  sdk::Advertising& ads = scene().service<sdk::Advertising>();
  // A placement that is already ready skips the wait; otherwise polling has no retry limit.
  while (!ads.is_ready(placementId)) {
    skimlark::default_logger().info("trying...");
    co_await skimlark::wait_seconds(0.5f);
  }
  ads.banner().set_position(sdk::BannerPosition::BottomCenter);
  ads.banner().show(placementId);
}

}  // namespace game
