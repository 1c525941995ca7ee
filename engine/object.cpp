/*
 * Derives an object's activity, world placement and path by walking its parent chain, and hands
 * changes on a live object to its Scene. Transforms are stored relative to the parent, so world
 * values are worked out on each call; only the matrix of the local angles is cached. An ObjectRef
 * keeps a slot and generation and asks the Scene to resolve them.
 */
#include "engine/object.h"

#include "engine/component.h"
#include "engine/scene.h"
#include "engine/schema.h"

namespace skimlark {

ObjectRef::ObjectRef(const Object* object) {
  if (!object) return;
  scene_ = object->scene_;
  index_ = object->slot_;
  generation_ = object->generation_;
}

Object* ObjectRef::get() const { return scene_ ? scene_->resolve(index_, generation_) : nullptr; }

Object::Object(Scene& scene) : scene_(&scene) {}

// Defined here because destroying the owned components needs the full Component type, which the
// header only declares.
Object::~Object() = default;

bool Object::parents_active() const {
  for (const Object* o = parent_; o; o = o->parent_)
    if (!o->active_self_) return false;
  return true;
}

void Object::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  if (live_) scene_->refresh_tree(*this);
}

void Object::refresh_rotation() const {
  rotation_ = Mat3::from_euler_degrees(transform_.local_euler);
  // Records which angles the matrix belongs to; local_rotation() compares them to decide when to
  // rebuild.
  rotation_euler_ = transform_.local_euler;
}

Vec3 Object::world_position_through_parents() const {
  Vec3 p = transform_.local_position;
  // Each parent applies scale, then rotation, then translation: local x 1 under an unrotated
  // parent at 10 with scale 2 gives 12.
  for (const Object* a = parent_; a; a = a->parent_)
    p = a->transform_.local_position + a->local_rotation().apply(p * a->transform_.local_scale);
  return p;
}

Mat3 Object::world_rotation_through_parents() const {
  Mat3 r = local_rotation();
  for (const Object* a = parent_; a; a = a->parent_) r = a->local_rotation() * r;
  return r;
}

void Object::set_world_position_through_parents(Vec3 position) {
  // Undo the parent's placement: translation, then rotation, then scale (a zero scale axis
  // keeps the local coordinate it had, since no local value can reach the target).
  Vec3 local = parent_->world_rotation().transposed().apply(position - parent_->world_position());
  Vec3 scale{1, 1, 1};
  for (const Object* a = parent_; a; a = a->parent_) scale = scale * a->transform_.local_scale;
  Vec3& out = transform_.local_position;
  out.x = scale.x != 0.0f ? local.x / scale.x : out.x;
  out.y = scale.y != 0.0f ? local.y / scale.y : out.y;
  out.z = scale.z != 0.0f ? local.z / scale.z : out.z;
}

std::string Object::path() const {
  std::string out = name_;
  for (const Object* a = parent_; a; a = a->parent_) out = a->name_ + "/" + out;
  return out;
}

void Object::set_cloner(Component& component, Cloner cloner) { component.cloner_ = cloner; }

void Object::set_frame_hook(Component& component, bool frame_hook) { component.frame_hook_ = frame_hook; }

Component& Object::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  if (!c.type_) c.type_ = TypeRegistry::instance().find(std::type_index(typeid(c)));
  // A registered type's flag replaces the one add_component set from the class.
  if (c.type_) c.frame_hook_ = c.type_->frame_hook;
  components_.push_back(std::move(component));
  scene_->track(c);
  if (live_) scene_->create_component(c, /*added_in_editor=*/true);
  return c;
}

}  // namespace skimlark
