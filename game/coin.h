#pragma once

#include "engine/component.h"
#include "engine/schema.h"

namespace game {

/// A coin or life token: scrolls toward −x at `speed3` units per second (in its own axes) and
/// removes itself when it touches the ball ("Player") or a body tagged "wall".
class coin : public skimlark::Component {
 public:
  /// Scroll speed in units per second; the controller overwrites it on the objects it names.
  int speed3 = 5;

  void on_frame() override;
  void on_contact_begin(const skimlark::Contact& contact) override;

  static void describe(skimlark::SchemaBuilder<coin>& s);
};

}  // namespace game
