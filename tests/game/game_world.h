#pragma once

// A small game scene built in code: the ball with its controller, every screen, label, sound
// holder and template the controller references. Tests step it frame by frame.

#include <memory>
#include <string>
#include <string_view>

#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/widgets.h"
#include "game/move.h"
#include "tests/game/services.h"

namespace game_test {

inline constexpr float kFrame = 1.0f / 60.0f;

class GameWorld {
 public:
  /// Builds the scene on `store` and `services` (both borrowed; by default fresh services of its
  /// own on a fresh platform of its own). The controller's start-up runs at the first frame,
  /// so a test may change its scene values before then.
  explicit GameWorld(skimlark::SettingsStore& store, Services* services = nullptr);

  /// Runs `n` frames of 1/60 s.
  void frames(int n = 1);
  /// Runs frames until `seconds` of game time have passed since this call.
  void seconds(double seconds);
  /// Starts a round (Startb) and runs frames until its Startgame has run.
  void start_round();
  /// Runs the start-up frame, lets rounds spawn at speed 5 (as after the first failed start check) and
  /// starts a round, so that the start check passes.
  void start_spawning_round();
  /// Requests destruction of every live spawned copy left of `x` (keeps long spawn runs small).
  void clear_copies(float x = 1e9f);

  skimlark::Platform own_platform;
  std::unique_ptr<Services> own_services;
  Services& services;
  skimlark::Scene scene;
  game::move* ball = nullptr;
  skimlark::Object* ball_object = nullptr;
  skimlark::Rigidbody* body = nullptr;

  /// The object named `name` (live objects and templates).
  skimlark::Object& object(std::string_view name) const;
  bool shown(std::string_view name) const { return object(name).active_self(); }
  /// The text of the label on object `name`.
  const std::string& text(std::string_view name) const;
  skimlark::AudioSource& sound(std::string_view holder) const;
  skimlark::Animator& overlay() const;
  skimlark::Animator& ball_animator() const;
  /// Live copies named `name` ("blue wall(Clone)").
  int count(std::string_view name) const;
};

/// Every scene field of `component` as its schema writes it (for determinism checks).
std::string fields_json(const skimlark::Component& component);

}  // namespace game_test
