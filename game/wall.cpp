#include "game/wall.h"

#include "engine/physics.h"
#include "engine/scene.h"

namespace game {

void wall::on_frame() {
  const float dt = scene().time().delta;
  object().translate_local(skimlark::Vec3{-1.0f, 0.0f, 0.0f} * static_cast<float>(speed2) * dt);
  // The move above has already happened when a slowed wall goes away.
  if (speed2 <= 4) scene().destroy(object());
}

void wall::on_contact_begin(const skimlark::Contact& contact) {
  if (contact.other_tag == "Player" || contact.other_tag == "wall") scene().destroy(object());
}

void wall::describe(skimlark::SchemaBuilder<wall>& s) { s.field("speed2", &wall::speed2); }

}  // namespace game
