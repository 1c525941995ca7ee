#pragma once

// Rigid bodies, colliders and begin-contact notices. Contacts only: there is no collision
// response. (Filled in by the physics work; the frame loop already calls PhysicsWorld::step.)

#include <string_view>

#include "engine/math.h"

namespace engine {

class Object;
class Scene;

/// A begin-contact notice handed to the components of both objects after the physics step.
struct Contact {
  Object* other = nullptr;      ///< the other body's object (borrowed for the call)
  std::string_view other_tag;   ///< the other body's tag
};

/// Steps every rigid body of a scene and reports new contacts.
class PhysicsWorld {
 public:
  /// Integrates the scene's bodies over `dt` seconds, then hands new contacts to both sides.
  void step(Scene& scene, float dt);
};

}  // namespace engine
