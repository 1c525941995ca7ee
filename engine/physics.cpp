#include "engine/physics.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/scene.h"

namespace engine {

namespace {

Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

float distance_squared(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

bool boxes_overlap(Vec3 ca, Vec3 ha, Vec3 cb, Vec3 hb) {
  return std::fabs(ca.x - cb.x) <= ha.x + hb.x && std::fabs(ca.y - cb.y) <= ha.y + hb.y &&
         std::fabs(ca.z - cb.z) <= ha.z + hb.z;
}

bool sphere_box_overlap(Vec3 sc, float r, Vec3 bc, Vec3 bh) {
  Vec3 closest{std::clamp(sc.x, bc.x - bh.x, bc.x + bh.x), std::clamp(sc.y, bc.y - bh.y, bc.y + bh.y),
               std::clamp(sc.z, bc.z - bh.z, bc.z + bh.z)};
  return distance_squared(sc, closest) <= r * r;
}

}  // namespace

Vec3 world_scale(const Object& object) {
  Vec3 scale = object.transform().local_scale;
  for (const Object* p = object.parent(); p; p = p->parent()) scale = scale * p->transform().local_scale;
  return scale;
}

void Rigidbody::describe(SchemaBuilder<Rigidbody>& s) {
  s.field("velocity", &Rigidbody::velocity);
  s.field("use_gravity", &Rigidbody::use_gravity);
  s.field("kinematic", &Rigidbody::kinematic);
}

void SphereCollider::describe(SchemaBuilder<SphereCollider>& s) {
  s.field("radius", &SphereCollider::radius);
  s.field("center", &SphereCollider::center);
}

void BoxCollider::describe(SchemaBuilder<BoxCollider>& s) {
  s.field("size", &BoxCollider::size);
  s.field("center", &BoxCollider::center);
}

void PhysicsWorld::track(Component& component) {
  Tracked entry;
  entry.component = &component;
  entry.object_serial = component.object().serial_;
  // Called right after the component joined its object's list, so it is the last one there.
  assert(component.object().components().back().get() == &component);
  entry.index = static_cast<std::uint32_t>(component.object().components().size() - 1);
  if (dynamic_cast<Rigidbody*>(&component)) insert_sorted(bodies_, entry);
  if (dynamic_cast<SphereCollider*>(&component)) {
    entry.sphere = true;
    insert_sorted(colliders_, entry);
  } else if (dynamic_cast<BoxCollider*>(&component)) {
    insert_sorted(colliders_, entry);
  }
}

void PhysicsWorld::insert_sorted(std::vector<Tracked>& list, const Tracked& entry) {
  auto before = [](const Tracked& a, const Tracked& b) {
    return a.object_serial != b.object_serial ? a.object_serial < b.object_serial : a.index < b.index;
  };
  // Components are mostly attached to the newest object, so this is nearly always the end.
  list.insert(std::upper_bound(list.begin(), list.end(), entry, before), entry);
}

void PhysicsWorld::forget_removed() {
  auto removing = [](const Tracked& t) { return t.component->object().removing_; };
  std::erase_if(bodies_, removing);
  std::erase_if(colliders_, removing);
}

void PhysicsWorld::step(Scene& scene, float dt) {
  assert(&scene.physics() == this && "a physics world steps the scene that owns it");
  (void)scene;
  integrate(dt);
  collect_shapes();
  find_new_contacts();
  deliver_contacts();
}

void PhysicsWorld::integrate(float dt) {
  for (const Tracked& t : bodies_) {
    auto* body = static_cast<Rigidbody*>(t.component);
    if (body->kinematic || !body->is_active_and_enabled()) continue;
    if (body->use_gravity) body->velocity += gravity * dt;
    Object& object = body->object();
    object.set_world_position(object.world_position() + body->velocity * dt);
  }
}

void PhysicsWorld::collect_shapes() {
  shapes_.clear();
  // Both lists are in the same order, so one walk finds each collider's first body.
  std::size_t next_body = 0;
  for (const Tracked& t : colliders_) {
    Component& c = *t.component;
    if (!c.is_active_and_enabled()) continue;
    while (next_body < bodies_.size() && bodies_[next_body].object_serial < t.object_serial) ++next_body;
    const Component* body = next_body < bodies_.size() && bodies_[next_body].object_serial == t.object_serial
                                ? bodies_[next_body].component
                                : nullptr;
    Object& object = c.object();
    Shape shape;
    shape.object = &object;
    shape.has_body = body && body->is_active_and_enabled();
    Vec3 scale = absolute(world_scale(object));
    Mat3 rotation = object.world_rotation();
    if (t.sphere) {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      shape.sphere = true;
      shape.center = object.world_position() + rotation.apply(sphere.center * scale);
      shape.radius = sphere.radius * std::max({scale.x, scale.y, scale.z});
    } else {
      const auto& box = static_cast<const BoxCollider&>(c);
      shape.center = object.world_position() + rotation.apply(box.center * scale);
      // The world-aligned bounds of the rotated box: exact for the quarter turns scenes use.
      Vec3 h = box.size * scale * 0.5f;
      const auto& m = rotation.m;
      shape.half_extent = {
          std::fabs(m[0][0]) * h.x + std::fabs(m[0][1]) * h.y + std::fabs(m[0][2]) * h.z,
          std::fabs(m[1][0]) * h.x + std::fabs(m[1][1]) * h.y + std::fabs(m[1][2]) * h.z,
          std::fabs(m[2][0]) * h.x + std::fabs(m[2][1]) * h.y + std::fabs(m[2][2]) * h.z,
      };
    }
    shapes_.push_back(shape);
  }
}

bool PhysicsWorld::was_touching(const Object* a, const Object* b) const {
  return std::any_of(touching_.begin(), touching_.end(),
                     [&](const Pair& p) { return p.a.get() == a && p.b.get() == b; });
}

void PhysicsWorld::find_new_contacts() {
  now_touching_.clear();
  new_contacts_.clear();
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    for (std::size_t j = i + 1; j < shapes_.size(); ++j) {
      const Shape& s = shapes_[i];
      const Shape& t = shapes_[j];
      if (s.object == t.object || (!s.has_body && !t.has_body)) continue;
      bool overlap = s.sphere && t.sphere ? distance_squared(s.center, t.center) <=
                                                (s.radius + t.radius) * (s.radius + t.radius)
                     : s.sphere ? sphere_box_overlap(s.center, s.radius, t.center, t.half_extent)
                     : t.sphere ? sphere_box_overlap(t.center, t.radius, s.center, s.half_extent)
                                : boxes_overlap(s.center, s.half_extent, t.center, t.half_extent);
      if (!overlap) continue;
      // One pair per two objects, however many colliders each has. Shapes come in creation
      // order, so the earlier object is always `a` and delivery order is the same every run.
      Object* a = s.object;
      Object* b = t.object;
      if (std::any_of(now_touching_.begin(), now_touching_.end(),
                      [&](const Pair& p) { return p.a.get() == a && p.b.get() == b; }))
        continue;
      now_touching_.push_back(Pair{a, b});
      if (!was_touching(a, b)) new_contacts_.push_back(Pair{a, b});
    }
  }
  touching_.swap(now_touching_);
}

void PhysicsWorld::deliver_contacts() {
  auto deliver = [](Object& to, Object& other) {
    // Handlers may add components: only those present when delivery began are told.
    std::size_t count = to.components().size();
    for (std::size_t i = 0; i < count && i < to.components().size(); ++i) {
      Component& c = *to.components()[i];
      if (!c.is_active_and_enabled()) continue;
      c.on_contact_begin(Contact{&other, other.tag()});
    }
  };
  for (const Pair& pair : new_contacts_) {
    // A handler of an earlier contact may have destroyed either object.
    Object* a = pair.a.get();
    Object* b = pair.b.get();
    if (!a || !b) continue;
    deliver(*a, *b);
    a = pair.a.get();
    b = pair.b.get();
    if (!a || !b) continue;
    deliver(*b, *a);
  }
  new_contacts_.clear();
}

}  // namespace engine
