#pragma once

#include "engine/component.h"
#include "engine/schema.h"

namespace game {

/// A blue or red wall: scrolls toward −x at `speed2` units per second and removes itself when it
/// touches the ball ("Player") or a body tagged "wall", or in a frame whose speed is 4 or less.
class wall : public skimlark::Component {
 public:
  /// Scroll speed in units per second; the controller overwrites it on the objects it names.
  int speed2 = 5;

  void on_frame() override;
  void on_contact_begin(const skimlark::Contact& contact) override;

  static void describe(skimlark::SchemaBuilder<wall>& s);
};

}  // namespace game
