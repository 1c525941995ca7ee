/*
 * Moves a pickup every frame and destroys its object on contact with either of two tags.
 */
#include "game/coin.h"

#include "engine/physics.h"
#include "engine/scene.h"

namespace game {

void coin::on_frame() {
  const float dt = scene().time().delta;
  // Scaling by delta makes the pace independent of frame rate: speed3 = 5 over 0.1 s moves 0.5
  // units.
  object().translate_local(skimlark::Vec3{-1.0f, 0.0f, 0.0f} * static_cast<float>(speed3) * dt);
}

void coin::on_contact_begin(const skimlark::Contact& contact) {
  if (contact.other_tag == "Player" || contact.other_tag == "wall") scene().destroy(object());
}

void coin::describe(skimlark::SchemaBuilder<coin>& s) { s.field("speed3", &coin::speed3); }

}  // namespace game
