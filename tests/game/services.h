#pragma once

// The services a run's session owns (the platform, the SDK stand-ins, the game's settings),
// built the same way for a scene a test builds, so that each test starts from fresh ones.

#include "engine/platform.h"
#include "engine/scene.h"
#include "game/config.h"
#include "sdk/advertising.h"
#include "sdk/analytics.h"
#include "sdk/notifications.h"

namespace game_test {

/// What the program's session gives a game scene, for a scene built in a test: the SDK
/// stand-ins and the game's settings, fresh, on `platform` (borrowed).
struct Services {
  explicit Services(skimlark::Platform& on) : platform(on), notifications(on) {}
  /// Hands the platform and every service to `scene`, as the session does.
  void provide_to(skimlark::Scene& scene) {
    scene.set_platform(platform);
    scene.provide(ads);
    scene.provide(analytics);
    scene.provide(notifications);
    scene.provide(config);
  }

  skimlark::Platform& platform;
  sdk::Advertising ads;
  sdk::Analytics analytics;
  sdk::LocalNotifications notifications;
  game::GameConfig config;
};

}  // namespace game_test
