#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math.h"

namespace skimlark {

class Component;
class Object;
class OrderedComponents;
class Scene;

/// Whether class T may have an on_frame of its own: false only when `&T::on_frame` names the
/// base's (an override that cannot be seen from here counts as one).
template <class T>
inline constexpr bool has_frame_hook = !requires {
  { &T::on_frame } -> std::same_as<void (Component::*)()>;
};

/// A weak reference to a scene object: reads as none once the object is destroyed (its slot's
/// generation moves on). Cheap to copy; never owns.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(const Object* object);  // NOLINT: a pointer converts, null gives none

  /// The object, or null when none was set or it has been destroyed.
  Object* get() const;
  Object* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }

 private:
  Scene* scene_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

/// Local position, rotation (Euler degrees) and scale of an object, relative to its parent.
struct Transform {
  Vec3 local_position;
  Vec3 local_euler;
  Vec3 local_scale{1.0f, 1.0f, 1.0f};
};

/// A scene object: name, tag, active flag, transform, parent and children, owned components.
/// Objects are created and owned by their Scene; hold them across frames through ObjectRef.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }

  /// The object's own flag.
  bool active_self() const { return active_self_; }
  /// Itself and every parent active (and the object live: not a template, not yet loading).
  bool active_in_hierarchy() const { return live_ && active_self_ && (!parent_ || parents_active()); }
  /// Shows or hides the object; components whose effective state changes get on_enable or
  /// on_disable, in creation order, children after their parent.
  void set_active(bool active);

  /// True for a template: never live, copied with Scene::instantiate.
  bool is_template() const { return is_template_; }
  /// True once Scene::destroy was asked for it (it goes at the end of the frame).
  bool is_being_destroyed() const { return destroy_requested_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  /// Position in world space (through the parents' transforms).
  Vec3 world_position() const {
    return parent_ ? world_position_through_parents() : transform_.local_position;
  }
  /// Moves the object so that its world position becomes `position`.
  void set_world_position(Vec3 position) {
    if (parent_)
      set_world_position_through_parents(position);
    else
      transform_.local_position = position;
  }
  /// World rotation (parents' rotations applied).
  Mat3 world_rotation() const { return parent_ ? world_rotation_through_parents() : local_rotation(); }
  /// The rotation of the local Euler angles alone (kept until they change).
  const Mat3& local_rotation() const {
    if (!(rotation_euler_ == transform_.local_euler)) refresh_rotation();
    return rotation_;
  }
  /// Moves by `delta` expressed in the object's own axes (rotation applied, scale not).
  void translate_local(Vec3 delta) {
    // A root object's world placement is its local one: the common case of every scroller.
    if (!parent_) {
      transform_.local_position += local_rotation().apply(delta);
      return;
    }
    set_world_position(world_position() + world_rotation().apply(delta));
  }

  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  /// Names from the root to this object, joined with "/".
  std::string path() const;

  Scene& scene() const { return *scene_; }

  /// Components in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// The first component of type T (or derived from it), or null.
  template <class T>
  T* get_component() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  /// Adds a new component of type T built from `args`. When the object is live, its on_create
  /// and (if active) on_enable run before this returns.
  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    // Remembered so that Scene::instantiate can copy components of unregistered classes too.
    if constexpr (std::is_copy_constructible_v<T>)
      set_cloner(ref, [](const Component& c) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(c));
      });
    set_frame_hook(ref, has_frame_hook<T>);
    attach(std::move(owned));
    return ref;
  }
  /// Adds an already built component (used by loaders and copies).
  Component& attach(std::unique_ptr<Component> component);

  /// Copies a component of its exact class, for Scene::instantiate.
  using Cloner = std::unique_ptr<Component> (*)(const Component&);

 private:
  friend class Scene;
  friend class ObjectRef;
  friend class OrderedComponents;
  explicit Object(Scene& scene);
  static void set_cloner(Component& component, Cloner cloner);
  static void set_frame_hook(Component& component, bool frame_hook);
  void refresh_rotation() const;
  bool parents_active() const;
  Vec3 world_position_through_parents() const;
  void set_world_position_through_parents(Vec3 position);
  Mat3 world_rotation_through_parents() const;

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_self_ = true;
  bool is_template_ = false;
  bool live_ = false;  // visible to searches and stepped
  bool destroy_requested_ = false;
  bool removing_ = false;  // marked for removal in the current destruction batch
  ObjectRef copied_from_;  // the template this is a copy of, for the clone pools
  Transform transform_;
  // The rotation of `rotation_euler_`, the local angles it was last made from.
  mutable Mat3 rotation_;
  mutable Vec3 rotation_euler_;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
  std::uint64_t serial_ = 0;  // creation order within the scene
};

}  // namespace skimlark
