#include "engine/physics.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/field_types.h"
#include "engine/scene.h"
#include "engine/schema.h"

namespace skimlark {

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

// How deep a body stopped by a solid stays in it (world units).
constexpr float kRestingOverlap = 1e-4f;

// How far a sphere or box (centre `c`, radius `r` or half extent `h`) must move out of the box
// `bc`, `bh` to rest against it, or nothing when they only touch or are apart.
std::optional<Vec3> push_out(bool sphere, Vec3 c, float r, Vec3 h, Vec3 bc, Vec3 bh) {
  const Vec3 offset = c - bc;
  if (sphere) {
    Vec3 closest{std::clamp(c.x, bc.x - bh.x, bc.x + bh.x), std::clamp(c.y, bc.y - bh.y, bc.y + bh.y),
                 std::clamp(c.z, bc.z - bh.z, bc.z + bh.z)};
    const float d2 = distance_squared(c, closest);
    if (d2 > 0) {
      if (d2 >= r * r) return std::nullopt;
      const float d = std::sqrt(d2);
      return (c - closest) * ((r - d) / d);
    }
    h = {r, r, r};  // the centre is inside: out through the nearest face, like a box
  }
  const Vec3 depth{bh.x + h.x - std::fabs(offset.x), bh.y + h.y - std::fabs(offset.y),
                   bh.z + h.z - std::fabs(offset.z)};
  if (depth.x <= 0 || depth.y <= 0 || depth.z <= 0) return std::nullopt;
  auto sign = [](float v) { return v < 0 ? -1.0f : 1.0f; };
  if (depth.x <= depth.y && depth.x <= depth.z) return Vec3{depth.x * sign(offset.x), 0, 0};
  if (depth.y <= depth.z) return Vec3{0, depth.y * sign(offset.y), 0};
  return Vec3{0, 0, depth.z * sign(offset.z)};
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
  s.field("solid", &BoxCollider::solid);
}

bool PhysicsWorld::is_body(const Component& component) {
  return dynamic_cast<const Rigidbody*>(&component) != nullptr;
}

bool PhysicsWorld::is_collider(const Component& component) {
  return dynamic_cast<const SphereCollider*>(&component) || dynamic_cast<const BoxCollider*>(&component);
}

std::uint8_t PhysicsWorld::physics_kind(const Component& component) {
  const std::type_info* type = &typeid(component);
  for (std::size_t i = 0; i < known_count_; ++i)
    if (known_classes_[i].type == type) return known_classes_[i].kind;
  std::uint8_t kind = is_body(component) ? kBody : 0;
  if (dynamic_cast<const SphereCollider*>(&component))
    kind |= kSphere;
  else if (dynamic_cast<const BoxCollider*>(&component))
    kind |= kBox;
  if (known_count_ < known_classes_.size()) known_classes_[known_count_++] = {type, kind};
  return kind;
}

void PhysicsWorld::track(Component& component) {
  const std::uint8_t kind = physics_kind(component);
  if (kind & kBody) bodies_.insert(component);
  if (kind & kSphere)
    colliders_.insert(component, 1);
  else if (kind & kBox)
    colliders_.insert(component, 0);
}

void PhysicsWorld::reserve_more(std::size_t bodies, std::size_t colliders) {
  bodies_.reserve_more(bodies);
  colliders_.reserve_more(colliders);
  const std::size_t shapes = colliders_.size() + colliders;
  shapes_.reserve(shapes);
  spans_.reserve(shapes);
  last_colliders_.reserve(shapes);
  sorted_.reserve(shapes);
  dynamic_.reserve(shapes);
  kinematic_.reserve(shapes);
  bodiless_.reserve(shapes);
  solids_.reserve(shapes);
  kinematic_boxes_.reserve(shapes);
  merged_.reserve(shapes);
  overlaps_.reserve(shapes);  // a sparse scene touches no more pairs than it has shapes
}

void PhysicsWorld::forget_removed(const std::vector<std::uint64_t>& removed_serials) {
  bodies_.erase_removed(removed_serials);
  colliders_.erase_removed(removed_serials);
}

void PhysicsWorld::step(Scene& scene, float dt) {
  assert(&scene.physics() == this && "a physics world steps the scene that owns it");
  (void)scene;
  integrate(dt);
  collect_shapes();
  stop_at_solids();
  find_new_contacts();
  deliver_contacts();
}

void PhysicsWorld::integrate(float dt) {
  for (const OrderedComponents::Entry& t : bodies_.entries()) {
    auto* body = static_cast<Rigidbody*>(t.component);
    if (body->kinematic || !body->is_active_and_enabled()) continue;
    if (body->use_gravity) body->velocity += gravity * dt;
    Object& object = body->object();
    object.set_world_position(object.world_position() + body->velocity * dt);
  }
}

namespace {

// Finite: neither NaN nor infinite (a NaN fails the comparison).
bool finite(float v) { return std::fabs(v) <= std::numeric_limits<float>::max(); }
bool finite(Vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }

// All three zero, whatever their signs (a NaN is not zero).
bool is_zero(Vec3 v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The bounds of a box on a root object that is not turned, component by component with the sums
// the general placement would make. False, leaving `center` and `half` as they were, when a value
// is not finite or the sum is too large for a float: the general placement then gives the same
// bounds for finite values.
bool plain_box_bounds(const Transform& transform, const BoxCollider& collider, Vec3& center, Vec3& half) {
  const Vec3& p = transform.local_position;
  const Vec3& s = transform.local_scale;
  const float sx = std::fabs(s.x), sy = std::fabs(s.y), sz = std::fabs(s.z);
  const float ox = collider.center.x * sx, oy = collider.center.y * sy, oz = collider.center.z * sz;
  const float hx = collider.size.x * sx * 0.5f, hy = collider.size.y * sy * 0.5f,
              hz = collider.size.z * sz * 0.5f;
  const float sum = ((ox + oy) + (oz + hx)) + (hy + hz);
  if (sum - sum != 0) return false;
  center = {p.x + ox, p.y + oy, p.z + oz};
  half = {hx, hy, hz};
  return true;
}

// The world-aligned half extent of a box of half size `h` turned by `rotation`: exact for the
// quarter turns scenes use.
Vec3 turned_half_extent(const Mat3& rotation, Vec3 h) {
  const auto& m = rotation.m;
  return {
      std::fabs(m[0][0]) * h.x + std::fabs(m[0][1]) * h.y + std::fabs(m[0][2]) * h.z,
      std::fabs(m[1][0]) * h.x + std::fabs(m[1][1]) * h.y + std::fabs(m[1][2]) * h.z,
      std::fabs(m[2][0]) * h.x + std::fabs(m[2][1]) * h.y + std::fabs(m[2][2]) * h.z,
  };
}

}  // namespace

void PhysicsWorld::collect_shapes() {
  shapes_.clear();
  dynamic_.clear();
  kinematic_.clear();
  bodiless_.clear();
  solids_.clear();
  KinematicBoxes& boxes = kinematic_boxes_;
  boxes.clear(colliders_.size());
  std::uint32_t position = 0;
  // Both lists are in the same order, so one walk finds each collider's first body. (Read
  // through locals: the stores below could otherwise be taken to change the lists.)
  const OrderedComponents::Entry* const bodies = bodies_.entries().data();
  const std::size_t body_count = bodies_.size();
  std::size_t next_body = 0;
  const auto& entries = colliders_.entries();
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const OrderedComponents::Entry& t = entries[e];
    Component& c = *t.component;
    if (!c.is_active_and_enabled()) continue;
    while (next_body < body_count && bodies[next_body].object_serial < t.object_serial) ++next_body;
    Component* body = next_body < body_count && bodies[next_body].object_serial == t.object_serial
                          ? bodies[next_body].component
                          : nullptr;
    Object& object = c.object();
    // The body is on the collider's object, which is active: its own flag decides.
    const bool has_body = body && body->enabled();
    const bool kinematic = has_body && static_cast<const Rigidbody*>(body)->kinematic;
    const std::uint32_t order = position++;
    if (kinematic && t.tag == 0 && !object.parent() && is_zero(object.transform().local_euler)) {
      // A scrolling wall, most of the time: only its bounds are needed, laid beside the others'
      // (worked out as for any unturned box below).
      Vec3 center, half;
      if (plain_box_bounds(object.transform(), static_cast<const BoxCollider&>(c), center, half)) {
        const std::size_t n = boxes.count++;
        boxes.position[n] = order;
        boxes.serial[n] = t.object_serial;
        boxes.object[n] = &object;
        boxes.collider[n] = &c;
        boxes.center[0][n] = center.x;
        boxes.center[1][n] = center.y;
        boxes.center[2][n] = center.z;
        boxes.half[0][n] = half.x;
        boxes.half[1][n] = half.y;
        boxes.half[2][n] = half.z;
        continue;
      }
    }
    const auto index = static_cast<std::uint32_t>(shapes_.size());
    // Filled in place: a copy of a shape built field by field stalls on store forwarding.
    Shape& shape = shapes_.emplace_back();
    shape.object = &object;
    shape.collider = &c;
    shape.serial = t.object_serial;
    shape.position = order;
    shape.has_body = has_body;
    shape.kinematic = kinematic;
    if (has_body && !kinematic) shape.mover = static_cast<Rigidbody*>(body);
    (kinematic ? kinematic_ : has_body ? dynamic_ : bodiless_).push_back(index);
    const Transform& transform = object.transform();
    // A root object that is not turned (most of them: every scroller) places its shape by its
    // own position and scale alone, with the sums the identity rotation would give for finite
    // values; anything else, or a value that is not finite, takes the full transform.
    const bool plain = !object.parent() && is_zero(transform.local_euler);
    const bool box = t.tag == 0;
    if (box) {
      const auto& collider = static_cast<const BoxCollider&>(c);
      if (collider.solid && !has_body) {
        shape.solid = true;
        solids_.push_back(index);
      }
      if (plain && plain_box_bounds(transform, collider, shape.center, shape.half_extent)) continue;
    }
    const Vec3 scale = plain ? absolute(transform.local_scale) : absolute(world_scale(object));
    const Vec3 position = plain ? transform.local_position : object.world_position();
    if (!box) {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      shape.sphere = true;
      const Vec3 offset = sphere.center * scale;
      shape.center = position + (plain && finite(offset) ? offset : object.world_rotation().apply(offset));
      shape.radius = sphere.radius * std::max({scale.x, scale.y, scale.z});
      continue;
    }
    const auto& collider = static_cast<const BoxCollider&>(c);
    const Vec3 offset = collider.center * scale;
    const Vec3 h = collider.size * scale * 0.5f;
    if (plain && finite(offset) && finite(h)) {
      shape.center = position + offset;
      shape.half_extent = h;
      continue;
    }
    const Mat3 rotation = object.world_rotation();
    shape.center = position + rotation.apply(offset);
    shape.half_extent = turned_half_extent(rotation, h);
  }
}

void PhysicsWorld::stop_at_solids() {
  if (solids_.empty()) return;
  // The shapes of dynamic bodies are those with a body to stop, in creation order.
  for (std::uint32_t moving : dynamic_) {
    Shape& shape = shapes_[moving];
    for (std::uint32_t solid : solids_) {
      const Shape& wall = shapes_[solid];
      std::optional<Vec3> push = push_out(shape.sphere, shape.center, shape.radius, shape.half_extent,
                                          wall.center, wall.half_extent);
      if (!push) continue;
      // Stop a hair short of the face, so that the two still overlap after rounding: the
      // contact is reported, and a body resting there stays one touch rather than many.
      const float length = std::sqrt(distance_squared(*push, Vec3{}));
      if (length <= kRestingOverlap) continue;
      *push = *push * ((length - kRestingOverlap) / length);
      Object& object = *shape.object;
      object.set_world_position(object.world_position() + *push);
      // The object's other shapes move with it.
      for (Shape& same : shapes_)
        if (same.object == &object) same.center += *push;
      // The velocity into the solid goes: along each axis it was pushed back on.
      Vec3& v = shape.mover->velocity;
      if (push->x * v.x < 0) v.x = 0;
      if (push->y * v.y < 0) v.y = 0;
      if (push->z * v.z < 0) v.z = 0;
    }
  }
}

std::size_t PhysicsWorld::PairSet::first_slot(std::uint64_t a, std::uint64_t b) const {
  std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  return static_cast<std::size_t>(h) & (slots_.size() - 1);
}

bool PhysicsWorld::PairSet::contains(std::uint64_t a, std::uint64_t b) const {
  if (count_ == 0) return false;
  for (std::size_t i = first_slot(a, b);; i = (i + 1) & (slots_.size() - 1)) {
    const Slot& s = slots_[i];
    if (s.a == a && s.b == b) return true;
    if (s.a == kEmpty) return false;
  }
}

bool PhysicsWorld::PairSet::insert(std::uint64_t a, std::uint64_t b) {
  assert(a != kEmpty && "creation serials never reach the empty mark");
  if ((count_ + 1) * 2 > slots_.size()) grow();
  for (std::size_t i = first_slot(a, b);; i = (i + 1) & (slots_.size() - 1)) {
    Slot& s = slots_[i];
    if (s.a == a && s.b == b) return false;
    if (s.a == kEmpty) {
      s = Slot{a, b};
      ++count_;
      return true;
    }
  }
}

void PhysicsWorld::PairSet::clear() {
  if (count_ == 0) return;
  std::fill(slots_.begin(), slots_.end(), Slot{});
  count_ = 0;
}

void PhysicsWorld::PairSet::grow() {
  std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
  old.swap(slots_);
  count_ = 0;
  for (const Slot& s : old)
    if (s.a != kEmpty) insert(s.a, s.b);
}

bool PhysicsWorld::overlap(const Shape& s, const Shape& t) {
  return s.sphere && t.sphere
             ? distance_squared(s.center, t.center) <= (s.radius + t.radius) * (s.radius + t.radius)
         : s.sphere ? sphere_box_overlap(s.center, s.radius, t.center, t.half_extent)
         : t.sphere ? sphere_box_overlap(t.center, t.radius, s.center, s.half_extent)
                    : boxes_overlap(s.center, s.half_extent, t.center, t.half_extent);
}

void PhysicsWorld::KinematicBoxes::clear(std::size_t most) {
  count = 0;
  // Sized for every collider of the step, so that adding one is a store per value.
  if (position.size() >= most) return;
  position.resize(most);
  serial.resize(most);
  object.resize(most);
  collider.resize(most);
  for (auto& side : center) side.resize(most);
  for (auto& side : half) side.resize(most);
}

void PhysicsWorld::KinematicBoxes::reserve(std::size_t most) {
  position.reserve(most);
  serial.reserve(most);
  object.reserve(most);
  collider.reserve(most);
  for (auto& side : center) side.reserve(most);
  for (auto& side : half) side.reserve(most);
}

void PhysicsWorld::find_overlaps() {
  overlaps_.clear();
  // Only a body reports contacts, and two kinematic bodies never do (nothing moves them into
  // each other but their own components): the pairs to test are a dynamic body with anything,
  // and a kinematic body with a collider that has no body. With few dynamic bodies and few
  // bodiless colliders (a game's ball, ground and edges beside its many scrolling walls), those
  // pairs are tested directly; otherwise in a sweep, over every shape in creation order.
  if (dynamic_.size() <= kFewDynamic && bodiless_.size() <= kFewBodiless) {
    find_overlaps_directly();
  } else {
    merge_kinematic_boxes();
    find_overlaps_in_sweep();
  }
  // Back to the order of a scan of every pair, which fixes the order contacts are delivered in.
  std::sort(overlaps_.begin(), overlaps_.end(),
            [](const Overlap& x, const Overlap& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
  // The sweep starts from the order it sorted its spans into last time; direct tests leave none.
  if (!swept_) sorted_valid_ = false;
}

void PhysicsWorld::merge_kinematic_boxes() {
  const KinematicBoxes& boxes = kinematic_boxes_;
  if (boxes.count == 0) return;
  merged_.clear();
  std::size_t next = 0;
  for (std::size_t n = 0; n < boxes.count; ++n) {
    while (next < shapes_.size() && shapes_[next].position < boxes.position[n])
      merged_.push_back(shapes_[next++]);
    Shape& shape = merged_.emplace_back();
    shape.object = boxes.object[n];
    shape.collider = boxes.collider[n];
    shape.serial = boxes.serial[n];
    shape.position = boxes.position[n];
    shape.has_body = true;
    shape.kinematic = true;
    shape.center = {boxes.center[0][n], boxes.center[1][n], boxes.center[2][n]};
    shape.half_extent = {boxes.half[0][n], boxes.half[1][n], boxes.half[2][n]};
  }
  while (next < shapes_.size()) merged_.push_back(shapes_[next++]);
  shapes_.swap(merged_);
  kinematic_boxes_.count = 0;
}

void PhysicsWorld::add_overlap(const Shape& s, const Shape& t) {
  const bool first = s.position < t.position;
  const Shape& a = first ? s : t;
  const Shape& b = first ? t : s;
  overlaps_.push_back({a.position, b.position, a.serial, b.serial, a.object, b.object});
}

void PhysicsWorld::find_overlaps_directly() {
  swept_ = false;
  // The exact test of a pair costs no more than a check of bounds would, so every wanted pair
  // takes it at once.
  const KinematicBoxes& boxes = kinematic_boxes_;
  const std::size_t box_count = boxes.count;
  const float* cx = boxes.center[0].data();
  const float* cy = boxes.center[1].data();
  const float* cz = boxes.center[2].data();
  const float* hx = boxes.half[0].data();
  const float* hy = boxes.half[1].data();
  const float* hz = boxes.half[2].data();
  auto found_box = [&](const Shape& s, std::size_t n) {
    const bool first = s.position < boxes.position[n];
    if (first)
      overlaps_.push_back(
          {s.position, boxes.position[n], s.serial, boxes.serial[n], s.object, boxes.object[n]});
    else
      overlaps_.push_back(
          {boxes.position[n], s.position, boxes.serial[n], s.serial, boxes.object[n], s.object});
  };
  // A shape (never of a kinematic body's object) with every kinematic box.
  auto with_boxes = [&](const Shape& s) {
    if (s.sphere) {
      for (std::size_t n = 0; n < box_count; ++n)
        if (sphere_box_overlap(s.center, s.radius, {cx[n], cy[n], cz[n]}, {hx[n], hy[n], hz[n]}))
          found_box(s, n);
      return;
    }
    const float x = s.center.x, y = s.center.y, z = s.center.z;
    const float ex = s.half_extent.x, ey = s.half_extent.y, ez = s.half_extent.z;
    for (std::size_t n = 0; n < box_count; ++n) {
      // The box test of every axis at once, without a branch per axis.
      const bool in_x = std::fabs(x - cx[n]) <= ex + hx[n];
      const bool in_y = std::fabs(y - cy[n]) <= ey + hy[n];
      const bool in_z = std::fabs(z - cz[n]) <= ez + hz[n];
      if (in_x & in_y & in_z) found_box(s, n);
    }
  };
  const auto count = static_cast<std::uint32_t>(shapes_.size());
  // A dynamic body with every other shape (another dynamic one once).
  for (std::uint32_t d : dynamic_) {
    const Shape& s = shapes_[d];
    for (std::uint32_t j = 0; j < count; ++j) {
      const Shape& t = shapes_[j];
      if (j != d && !(t.has_body && !t.kinematic && j < d) && s.object != t.object && overlap(s, t))
        add_overlap(s, t);
    }
    with_boxes(s);
  }
  // A bodiless collider with every kinematic body.
  for (std::uint32_t b : bodiless_) {
    const Shape& s = shapes_[b];
    // Never the same object: one has a body, the other none.
    for (std::uint32_t k : kinematic_)
      if (overlap(s, shapes_[k])) add_overlap(s, shapes_[k]);
    with_boxes(s);
  }
}

void PhysicsWorld::find_overlaps_in_sweep() {
  swept_ = true;
  spans_.clear();
  unbounded_.clear();
  auto consider = [&](std::uint32_t i, std::uint32_t j) {
    if (i > j) std::swap(i, j);
    const Shape& s = shapes_[i];
    const Shape& t = shapes_[j];
    // Only a body reports contacts, and two kinematic bodies never do (nothing moves them into
    // each other but their own components).
    if (s.object == t.object || (!s.has_body && !t.has_body) || (s.kinematic && t.kinematic)) return;
    if (overlap(s, t)) add_overlap(s, t);
  };
  // Sweep along x: only shapes whose x ranges meet can overlap. The ranges are widened a little
  // so that rounding never drops a pair the exact test would keep.
  auto add_span = [&](std::uint32_t i) {
    const Shape& shape = shapes_[i];
    const float extent = std::fabs(shape.sphere ? shape.radius : shape.half_extent.x);
    const float slack = (std::fabs(shape.center.x) + extent) * 1e-5f + 1e-30f;
    const Span span{shape.center.x - extent - slack, shape.center.x + extent + slack, i};
    if (std::isfinite(span.min_x) && std::isfinite(span.max_x))
      spans_.push_back(span);
    else
      unbounded_.push_back(i);  // NaN or infinite: tested against everything
  };
  // With the same colliders as at the last step, their spans go in the order that step sorted
  // them into, which moving objects barely change; otherwise in creation order. (Only the
  // starting order depends on this, never the result.)
  bool same_colliders = sorted_valid_ && last_colliders_.size() == shapes_.size();
  for (std::size_t i = 0; same_colliders && i < shapes_.size(); ++i)
    same_colliders = last_colliders_[i] == shapes_[i].collider;
  if (same_colliders) {
    for (std::uint32_t i : sorted_) add_span(i);
  } else {
    for (std::uint32_t i = 0; i < shapes_.size(); ++i) add_span(i);
  }
  sort_spans();
  last_colliders_.clear();
  for (const Shape& shape : shapes_) last_colliders_.push_back(shape.collider);
  sorted_.clear();
  for (const Span& span : spans_) sorted_.push_back(span.shape);
  // A shape left out of the sweep this step would be missing from that order at the next.
  sorted_valid_ = unbounded_.empty();
  for (std::size_t a = 0; a < spans_.size(); ++a)
    for (std::size_t b = a + 1; b < spans_.size() && spans_[b].min_x <= spans_[a].max_x; ++b)
      consider(spans_[a].shape, spans_[b].shape);
  for (std::size_t u = 0; u < unbounded_.size(); ++u) {
    for (const Span& span : spans_) consider(unbounded_[u], span.shape);
    for (std::size_t v = u + 1; v < unbounded_.size(); ++v) consider(unbounded_[u], unbounded_[v]);
  }
}

void PhysicsWorld::sort_spans() {
  auto before = [](const Span& a, const Span& b) {
    return a.min_x != b.min_x ? a.min_x < b.min_x : a.shape < b.shape;
  };
  // The spans come in the last step's sorted order, or in creation order, which scenes that
  // create objects at one edge keep close to x order: an insertion sort finishes either in about
  // one pass. A budget of moves falls back to a full sort for an order that is not.
  std::size_t budget = 4 * spans_.size() + 64;
  for (std::size_t i = 1; i < spans_.size(); ++i) {
    const Span span = spans_[i];
    std::size_t j = i;
    for (; j > 0 && before(span, spans_[j - 1]); --j) {
      if (budget-- == 0) {
        spans_[j] = span;  // back to a permutation of the spans before sorting them all
        std::sort(spans_.begin(), spans_.end(), before);
        return;
      }
      spans_[j] = spans_[j - 1];
    }
    spans_[j] = span;
  }
}

void PhysicsWorld::find_new_contacts() {
  now_touching_.clear();
  new_contacts_.clear();
  find_overlaps();
  for (const Overlap& o : overlaps_) {
    // One pair per two objects, however many colliders each has. Shapes come in creation
    // order, so the earlier object is always `a` and delivery order is the same every run.
    if (!now_touching_.insert(o.serial_a, o.serial_b)) continue;
    if (!touching_.contains(o.serial_a, o.serial_b)) new_contacts_.push_back(Pair{o.object_a, o.object_b});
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

}  // namespace skimlark
