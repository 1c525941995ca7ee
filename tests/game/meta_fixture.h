#pragma once

// A fixture for the screens around the rounds: a fixed clock, a seeded random source, fresh SDK
// stand-ins and default settings, and a store that survives several start-ups of the game.

#include <gtest/gtest.h>

#include <memory>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "game/config.h"
#include "game/reward.h"
#include "sdk/advertising.h"
#include "sdk/analytics.h"
#include "sdk/notifications.h"
#include "tests/game/game_world.h"

namespace game_test {

class MetaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Platform& p = engine::Platform::instance();
    p.reset();
    p.seed(7);
    p.system_language = "English";
    p.local_now = [this] { return now; };
    sdk::Advertising::instance().reset(sdk::AdsMode::Ready);
    sdk::Analytics::instance().reset();
    sdk::LocalNotifications::instance().reset();
    game::GameConfig::instance() = game::GameConfig();
    for (const auto& entry : store.entries()) store.delete_key(entry.key);
  }
  void TearDown() override {
    world.reset();
    sdk::Advertising::instance().reset();
    sdk::Analytics::instance().reset();
    engine::Platform::instance().reset();
  }

  /// A new start-up of the game on the same store: a fresh scene with the controller and, when
  /// `with_reward`, the daily reward's component pointing at the ball. Runs the first frame.
  GameWorld& start(bool with_reward = true) {
    world.reset();
    world = std::make_unique<GameWorld>(store);
    // The animators know every state the controller plays, as the game scene's do.
    for (const char* state : {"normal", "flash", "Yellow", "flash yellow", "Green", "flash green", "Purple",
                              "flash purple", "Pink", "flash pink"})
      world->ball_animator().states.push_back({state, {}, 0.0f, 1.0f});
    for (const char* state : {"blank", "red", "end"})
      world->overlay().states.push_back({state, {}, 0.0f, 1.0f});
    if (with_reward) {
      auto reward = std::make_unique<game::Reward>();
      reward->player = world->ball_object;
      engine::Object& holder = world->scene.create_object("Reward");
      this->reward = static_cast<game::Reward*>(&holder.attach(std::move(reward)));
    }
    world->frames(1);
    return *world;
  }

  /// Ends the advert on show with `result` and hands the notifications to the listeners.
  static void end_ad(sdk::ShowResult result) {
    ASSERT_TRUE(sdk::Advertising::instance().end_show(result)) << "no advert on show";
    sdk::Advertising::instance().deliver();
  }
  static std::size_t events() { return sdk::Analytics::instance().events().size(); }

  engine::LocalDateTime now{2026, 3, 1, 10, 0, 0};
  engine::SettingsStore store;
  std::unique_ptr<GameWorld> world;
  game::Reward* reward = nullptr;
};

}  // namespace game_test
