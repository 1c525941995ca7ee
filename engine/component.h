#pragma once

#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"

namespace skimlark {

struct Contact;
class ComponentType;
template <class T>
class SchemaBuilder;

/// Base of every scene behaviour. Hooks are empty in the base; the engine calls them:
/// - on_create: once, when the component is created or loaded (its fields are already set);
/// - on_enable / on_disable: when it becomes enabled and active in hierarchy, and back;
/// - on_start: once, at the start phase of the first frame after it was enabled;
/// - on_frame: every frame while enabled and active, in creation order;
/// - on_contact_begin: when its object's physics body begins touching another body;
/// - editor hooks: on_reset (reset or first added), on_field_edited, on_before_save, on_after_load.
/// In edit mode only components whose runs_in_edit_mode() is true get any hook.
class Component {
 public:
  virtual ~Component();

  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_start() {}
  virtual void on_frame() {}
  virtual void on_contact_begin(const Contact& /*contact*/) {}
  virtual void on_reset() {}
  virtual void on_field_edited() {}
  virtual void on_before_save() {}
  virtual void on_after_load() {}
  /// Whether the component also runs while the scene is edited (Scene::edit_mode).
  virtual bool runs_in_edit_mode() const { return false; }

  /// The object that owns this component (valid once attached).
  Object& object() const { return *object_; }
  Scene& scene() const { return object_->scene(); }
  Transform& transform() const { return object_->transform(); }
  /// The owning object's name.
  const std::string& name() const { return object_->name(); }

  bool enabled() const { return enabled_; }
  /// Enables or disables the component (on_enable / on_disable follow when it is active).
  void set_enabled(bool enabled);
  /// Enabled, and its object active in hierarchy.
  bool is_active_and_enabled() const { return enabled_ && object_ && object_->active_in_hierarchy(); }

  /// The registered type of this component, or null when its class was never registered.
  const ComponentType* type() const { return type_; }

  /// Starts `routine` on this component: runs its first step now and keeps it until it
  /// finishes or this component is destroyed.
  RoutineHandle start_routine(Routine routine);
  /// Calls the registered method `method` of this component once, `delay` seconds of game time
  /// from now. Never cancelled. An unknown name logs an error and schedules nothing.
  void call_later(std::string_view method, float delay);

 protected:
  Component() = default;
  /// Copies carry no engine state: a copy is attached to its own object by the engine.
  Component(const Component& other) : enabled_(other.enabled_) {}
  /// Assigning likewise copies only the enabled flag (a pooled copy is refilled this way).
  Component& operator=(const Component& other) {
    enabled_ = other.enabled_;
    return *this;
  }

 private:
  friend class Object;
  friend class Scene;
  Object* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;             // on_create has run
  bool enabled_called_ = false;      // on_enable has run more recently than on_disable
  bool started_ = false;             // on_start has run
  Object::Cloner cloner_ = nullptr;  // set by Object::add_component for copyable classes
  // False when the class is known to keep the base's empty on_frame: the frame phase skips it.
  bool frame_hook_ = true;
};

/// A weak reference to a component: reads as none once its object is destroyed.
template <class T>
class ComponentRef {
 public:
  ComponentRef() = default;
  ComponentRef(T* component)  // NOLINT: a pointer converts, null gives none
      : object_(component ? &static_cast<const Component*>(component)->object() : nullptr),
        component_(component) {}

  T* get() const { return object_.get() ? component_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const ComponentRef& a, const ComponentRef& b) { return a.get() == b.get(); }

 private:
  ObjectRef object_;
  T* component_ = nullptr;
};

}  // namespace skimlark
