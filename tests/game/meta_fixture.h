#pragma once

// A fixture for the screens around the rounds: a platform of its own with a fixed clock and a
// seeded random source, fresh SDK stand-ins and default settings (what a session gives a run),
// and a store that survives several start-ups of the game.

#include <gtest/gtest.h>

#include <memory>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "game/reward.h"
#include "sdk/advertising.h"
#include "sdk/analytics.h"
#include "tests/game/game_world.h"

namespace game_test {

class MetaTest : public ::testing::Test {
 protected:
  MetaTest() {
    platform.seed(7);
    platform.system_language = "English";
    platform.local_now = [this] { return now; };
  }

  /// A new start-up of the game on the same store: a fresh scene with the controller and, when
  /// `with_reward`, the daily reward's component pointing at the ball. Runs the first frame.
  GameWorld& start(bool with_reward = true) {
    world.reset();
    world = std::make_unique<GameWorld>(store, &services);
    // The animators know every state the controller plays, as the game scene's do.
    for (const char* state : {"normal", "flash", "Yellow", "flash yellow", "Green", "flash green", "Purple",
                              "flash purple", "Pink", "flash pink"})
      world->ball_animator().states.push_back({state, {}, 0.0f, 1.0f});
    for (const char* state : {"blank", "red", "end"})
      world->overlay().states.push_back({state, {}, 0.0f, 1.0f});
    if (with_reward) {
      auto reward = std::make_unique<game::Reward>();
      reward->player = world->ball_object;
      skimlark::Object& holder = world->scene.create_object("Reward");
      this->reward = static_cast<game::Reward*>(&holder.attach(std::move(reward)));
    }
    world->frames(1);
    return *world;
  }

  /// Ends the advert on show with `result` and hands the notifications to the listeners.
  void end_ad(sdk::ShowResult result) {
    ASSERT_TRUE(services.ads.end_show(result)) << "no advert on show";
    services.ads.deliver();
  }
  std::size_t events() const { return services.analytics.events().size(); }

  skimlark::LocalDateTime now{2026, 3, 1, 10, 0, 0};
  skimlark::Platform platform;
  Services services{platform};
  skimlark::SettingsStore store;
  std::unique_ptr<GameWorld> world;
  game::Reward* reward = nullptr;
};

}  // namespace game_test
