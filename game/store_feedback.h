#pragma once

// Answers to presses the rules leave silent: the store shows the coin balance and tells a
// refused purchase (its button shakes, "not enough coins" shows for a second), and a video
// offer is drawn greyed out while no video is ready. None of it changes what the rules save,
// pay or count: these components only read the controller and show or hide their own widgets.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/schema.h"
#include "engine/widgets.h"
#include "game/move.h"

namespace game {

/// Sits on the store screen. Every button under it is watched: a press after which the store
/// is still open with nothing done (the one-action latch still open) was refused for want of
/// coins.
class StoreFeedback : public skimlark::Component {
 public:
  /// The game controller, read only.
  skimlark::ComponentRef<move> controller;
  /// The balance shown in the store: the start screen's coin balance, as the controller wrote it.
  skimlark::ComponentRef<skimlark::Label> balance;
  /// Shown for `notice_seconds` after a refused purchase.
  skimlark::ObjectRef notice;
  float notice_seconds = 1.0f;
  /// How long a refused button shakes, in seconds.
  float shake_seconds = 0.4f;

  void on_start() override;
  /// Forgets the presses made while the store was closed (the one that closed it included).
  void on_enable() override;
  void on_frame() override;

  static void describe(skimlark::SchemaBuilder<StoreFeedback>& s);

 private:
  struct Watched {
    skimlark::ComponentRef<skimlark::Button> button;
    std::uint64_t clicks = 0;
  };
  std::vector<Watched> watched_;
  float notice_left_ = 0.0f;
};

/// Sits on a button that asks for a rewarded video: draws it greyed out while the placement
/// would not show at once. Its presses still reach the controller, which does nothing then.
class VideoOffer : public skimlark::Component {
 public:
  void on_frame() override;

  static void describe(skimlark::SchemaBuilder<VideoOffer>& s);

 private:
  // The object's first button, once found: components are only ever added, so it stays the
  // first. A copy of this component checks that it names a button of its own object.
  skimlark::ComponentRef<skimlark::Button> button_;
};

}  // namespace game
