#pragma once

// Rigid bodies, sphere and box colliders, and begin-contact notices handed out after the step.
// Colliders only report contacts, except solid static boxes, which also stop the dynamic bodies
// that reach them (the one collision response the game needs: the top of the play field).

#include <array>
#include <cstdint>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ordered_components.h"

namespace skimlark {

class Object;
class Scene;

/// The product of the local scales from `object` up to its root (colliders, shapes and widgets
/// are sized by it).
Vec3 world_scale(const Object& object);

/// A begin-contact notice handed to the components of both objects after the physics step.
struct Contact {
  Object* other = nullptr;     ///< the other body's object (borrowed for the call)
  std::string_view other_tag;  ///< the other body's tag
};

/// A rigid body: velocity integrated every physics step, gravity (0, -9.81, 0) when on.
class Rigidbody : public Component {
 public:
  Vec3 velocity;
  bool use_gravity = true;
  /// Kinematic bodies are moved by their components, never integrated.
  bool kinematic = false;

  /// An instantaneous velocity change that ignores mass: adds `delta` to the velocity.
  void add_velocity_change(Vec3 delta) { velocity += delta; }
  void set_velocity(Vec3 v) { velocity = v; }

  static void describe(SchemaBuilder<Rigidbody>& s);
};

/// A sphere around the object's world position (radius scaled by the largest scale axis).
class SphereCollider : public Component {
 public:
  float radius = 0.5f;
  Vec3 center;
  static void describe(SchemaBuilder<SphereCollider>& s);
};

/// An axis-aligned box around the object's world position (size scaled by the object's scale).
class BoxCollider : public Component {
 public:
  Vec3 size{1.0f, 1.0f, 1.0f};
  Vec3 center;
  /// Solid and static (no body of its own): a dynamic body that reaches it is put back against
  /// it and loses its velocity into it. Contacts with it are reported as with any collider.
  bool solid = false;
  static void describe(SchemaBuilder<BoxCollider>& s);
};

/// Steps every rigid body of a scene and reports new contacts.
class PhysicsWorld {
 public:
  PhysicsWorld() = default;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Integrates the scene's bodies over `dt` seconds, then hands new contacts (pairs that were
  /// not touching at the previous step) to both sides' components. `scene` is the scene that
  /// owns this world.
  void step(Scene& scene, float dt);
  Vec3 gravity{0.0f, -9.81f, 0.0f};

 private:
  // The scene keeps the lists of bodies and colliders up to date as components come and go.
  friend class Scene;
  /// Remembers `component` when it is a body or a collider (called as it is attached).
  void track(Component& component);
  /// Forgets the bodies and colliders of the objects being removed now (their creation serials,
  /// ascending).
  void forget_removed(const std::vector<std::uint64_t>& removed_serials);
  /// Makes room for `bodies` bodies and `colliders` colliders beyond those tracked, in every
  /// list a step fills, so that a step with that many more allocates nothing (touching pairs
  /// still grow to the most seen).
  void reserve_more(std::size_t bodies, std::size_t colliders);
  static bool is_body(const Component& component);
  static bool is_collider(const Component& component);
  // What track() found a component class to be: a body, a sphere, a box (bits of `kind`), by its
  // dynamic type, so that the copies a busy round makes every few frames skip the casts. A class
  // seen after the table is full is simply cast each time.
  enum : std::uint8_t { kBody = 1, kSphere = 2, kBox = 4 };
  struct KnownClass {
    const std::type_info* type = nullptr;
    std::uint8_t kind = 0;
  };
  std::uint8_t physics_kind(const Component& component);
  std::array<KnownClass, 16> known_classes_{};
  std::size_t known_count_ = 0;

  // Pairs to deliver are held through weak handles, so that a handler that destroys an object
  // leaves its later pairs reading as none.
  struct Pair {
    ObjectRef a;
    ObjectRef b;
  };
  // The pairs of objects touching at one step, by their creation serials (never reused, so a
  // destroyed object's pair never matches a new one): open addressing, allocation-free once
  // it has grown to the most pairs seen.
  class PairSet {
   public:
    /// Adds (a, b); false when it was already there.
    bool insert(std::uint64_t a, std::uint64_t b);
    bool contains(std::uint64_t a, std::uint64_t b) const;
    void clear();
    void swap(PairSet& other) noexcept {
      slots_.swap(other.slots_);
      std::swap(count_, other.count_);
    }

   private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    struct Slot {
      std::uint64_t a = kEmpty;
      std::uint64_t b = kEmpty;
    };
    std::size_t first_slot(std::uint64_t a, std::uint64_t b) const;
    void grow();
    std::vector<Slot> slots_;  // a power of two in size, at most half full
    std::size_t count_ = 0;
  };
  // One collider of this step, in world space.
  struct Shape {
    Object* object = nullptr;
    const Component* collider = nullptr;
    std::uint64_t serial = 0;    // the object's creation serial
    std::uint32_t position = 0;  // its place among this step's shapes, in creation order
    bool sphere = false;
    bool has_body = false;
    bool solid = false;          // a solid static box
    Rigidbody* mover = nullptr;  // the object's body when solids stop it (dynamic, enabled)
    bool kinematic = false;      // its body is kinematic
    Vec3 center;                 // world centre
    Vec3 half_extent;            // boxes: half size of the world-aligned bounds
    float radius = 0;            // spheres
  };
  void integrate(float dt);
  void collect_shapes();
  void stop_at_solids();
  // An x range of one shape, for the sweep that finds candidate pairs.
  struct Span {
    float min_x = 0;
    float max_x = 0;
    std::uint32_t shape = 0;
  };
  static bool overlap(const Shape& s, const Shape& t);
  void find_overlaps();
  void find_overlaps_directly();
  void find_overlaps_in_sweep();
  /// Puts the kinematic boxes back among the shapes, in creation order.
  void merge_kinematic_boxes();
  void add_overlap(const Shape& s, const Shape& t);
  // At most this many dynamic bodies and bodiless colliders test their pairs directly.
  static constexpr std::size_t kFewDynamic = 4;
  static constexpr std::size_t kFewBodiless = 8;
  void find_new_contacts();
  void deliver_contacts();
  void sort_spans();

  // Bodies and colliders (tagged 1 for spheres), in the order a scan of every component would
  // meet them, so contacts come out in the same order.
  OrderedComponents bodies_;
  OrderedComponents colliders_;
  std::vector<Shape> shapes_;
  std::vector<std::uint32_t> solids_;  // shape indices of this step's solid static boxes
  std::vector<Span> spans_;
  std::vector<std::uint32_t> unbounded_;
  // The colliders of the last step's shapes, and its shapes in sorted span order.
  std::vector<const Component*> last_colliders_;
  std::vector<std::uint32_t> sorted_;
  bool sorted_valid_ = false;
  // A pair of overlapping shapes, by their places in creation order (a < b).
  struct Overlap {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint64_t serial_a = 0;
    std::uint64_t serial_b = 0;
    Object* object_a = nullptr;
    Object* object_b = nullptr;
  };
  std::vector<Overlap> overlaps_;
  // This step's shapes of dynamic bodies, of kinematic bodies and without a body.
  std::vector<std::uint32_t> dynamic_;
  std::vector<std::uint32_t> kinematic_;
  std::vector<std::uint32_t> bodiless_;
  // This step's kinematic boxes on unturned root objects (most of the shapes of a game's field:
  // its scrolling walls), kept out of the shapes above with their bounds one array per value.
  struct KinematicBoxes {
    std::vector<std::uint32_t> position;
    std::vector<std::uint64_t> serial;
    std::vector<Object*> object;
    std::vector<const Component*> collider;
    std::array<std::vector<float>, 3> center;
    std::array<std::vector<float>, 3> half;
    std::size_t count = 0;  // the boxes of this step, at the front of each array
    /// Empties the list, with room for `most` boxes.
    void clear(std::size_t most);
    void reserve(std::size_t most);
  };
  KinematicBoxes kinematic_boxes_;
  std::vector<Shape> merged_;  // every shape in creation order, for the sweep
  bool swept_ = false;         // whether the last step found its pairs in the sweep
  PairSet touching_;
  PairSet now_touching_;
  std::vector<Pair> new_contacts_;
};

}  // namespace skimlark
