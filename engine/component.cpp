/*
 * Hands a component's requests to its scene: enabled changes, routines and delayed calls. Routines
 * and delayed calls need an attached object, since the scene is reached through it.
 */
#include "engine/component.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/schema.h"

namespace skimlark {

Component::~Component() = default;

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before creation only the flag changes; the scene is told of later changes, and setting the
  // same value again does nothing.
  if (object_ && created_) scene().refresh_enabled(*this);
}

RoutineHandle Component::start_routine(Routine routine) {
  return scene().scheduler().start(*this, std::move(routine));
}

void Component::call_later(std::string_view method, float delay) {
  const MethodInfo* info = type_ ? type_->find_method(method) : nullptr;
  if (!info) {
    std::string text = "call_later: ";
    text += type_ ? "component type '" + type_->name + "'" : std::string("an unregistered component");
    text += " has no method named '";
    text += method;
    text += "'";
    default_logger().error(text, object_);
    return;
  }
  scene().scheduler().call_later(*this, *info, delay);
}

}  // namespace skimlark
