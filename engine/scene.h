#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/ordered_components.h"
#include "engine/physics.h"
#include "engine/routine.h"
#include "engine/scheduler.h"

namespace skimlark {

class Platform;
class SettingsStore;
struct MethodInfo;

/// The clocks of a scene. Game time follows the time scale; real time does not.
struct Time {
  double game = 0.0;        ///< game seconds since the scene started
  double real = 0.0;        ///< real seconds since the scene started
  float delta = 0.0f;       ///< this frame's game seconds (dt × time scale)
  float real_delta = 0.0f;  ///< this frame's real seconds
  float time_scale = 1.0f;  ///< 0 pauses game time
  std::uint64_t frame = 0;  ///< frames stepped so far
};

/// Owns the objects of the loaded scene files, the clocks, input, physics and the scheduler,
/// and steps them in the frame order:
/// clocks → input snapshot → on_start of components new since the last frame → physics (then
/// contacts) → on_frame of every active component in creation order → due delayed calls → due
/// routines → destruction of what was destroyed this frame.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// The scene being run by this process (the most recently constructed one still alive).
  static Scene* current();

  /// Creates a live, active, empty object (under `parent` when given). Its components' hooks
  /// run as they are added.
  Object& create_object(std::string name, Object* parent = nullptr);
  /// Creates a template: never live, only copied by instantiate().
  Object& create_template(std::string name);
  /// Copies `original` (a template or a live object, with its children) to world `position` and
  /// Euler `rotation`. The copy is named "<name>(Clone)", is live, its components keep their
  /// field values and get on_create and on_enable now, on_start at the next frame.
  Object& instantiate(const Object& original, Vec3 position, Vec3 rotation_degrees);
  /// Readies copies of the childless template `original` so that up to `count` of them can be
  /// alive at once, with the scene's own lists grown for them, and instantiating and destroying
  /// them allocates nothing. The copies are made now but only go live when instantiated; a
  /// copy made by a later instantiate is the same either way.
  void reserve_copies(const Object& original, std::size_t count);
  /// Destroys `object` (and its children) at the end of this frame.
  void destroy(Object& object);

  /// The first live object named `name` that is active in hierarchy, or null.
  Object* find(std::string_view name) const;
  /// The first live active object tagged `tag`, or null (creation order).
  Object* find_with_tag(std::string_view tag) const;
  /// Every live active object tagged `tag`, in creation order.
  std::vector<Object*> find_all_with_tag(std::string_view tag) const;
  /// The object at `path` ("Canvas/Startscreen"), templates included, or null.
  Object* find_by_path(std::string_view path) const;
  /// Every live component of type T (inactive and disabled ones included), in creation order.
  template <class T>
  std::vector<T*> components_of_type() const {
    std::vector<T*> out;
    for_each_component([&](Component& c) {
      if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
    });
    return out;
  }
  /// Calls f(Component&) for every component of every live object, in creation order.
  template <class F>
  void for_each_component(F&& f) const {
    for (Object* o : objects_)
      if (o->live_)
        for (const auto& c : o->components_) f(*c);
  }
  /// Live objects and templates, in creation order (roots before their children).
  const std::vector<Object*>& objects() const { return objects_; }

  /// Runs one frame of `dt` real seconds.
  void step(float dt);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  PhysicsWorld& physics() { return physics_; }
  Scheduler& scheduler() { return scheduler_; }

  /// The settings store components use; an in-memory store unless set_settings was called.
  SettingsStore& settings() const { return *settings_; }
  /// Uses `store` (borrowed; must outlive the scene) instead of the in-memory one.
  void set_settings(SettingsStore& store) { settings_ = &store; }

  /// What components ask about the device (language, clock, random numbers, links): the
  /// engine's default platform unless set_platform was called.
  Platform& platform() const { return *platform_; }
  /// Uses `platform` (borrowed; must outlive the scene).
  void set_platform(Platform& platform) { platform_ = &platform; }

  /// Hands the scene a service of a layer above the engine (an SDK, the game's settings), for
  /// its components to use: whoever runs the scene (the program's session, a test) provides what
  /// its components need before loading them. Borrowed; must outlive the scene. One per type:
  /// providing another of the same type replaces it.
  template <class T>
  void provide(T& service) {
    set_service(&kServiceKey<T>, &service);
  }
  /// The service of type T provided to the scene, or null when none was.
  template <class T>
  T* find_service() const {
    return static_cast<T*>(get_service(&kServiceKey<T>));
  }
  /// The service of type T provided to the scene; asserts that one was.
  template <class T>
  T& service() const {
    T* found = find_service<T>();
    assert(found && "the scene was given no service of this type");
    return *found;
  }

  /// Edit mode: only components that run in edit mode get hooks.
  bool edit_mode() const;

  /// Whether `component` gets hooks now: always when playing, in edit mode only when it runs in
  /// edit mode. Engine parts that call hooks (physics contacts, widgets) check this first.
  bool hooks_run(const Component& component) const;

  // ---- the editor's operations (edit mode and tests) ----
  /// Resets `component` to its defaults the way the editor does: its on_reset hook.
  void editor_reset(Component& component);
  /// Tells `component` that the editor changed one of its fields: its on_field_edited hook.
  void editor_field_edited(Component& component);
  /// The component's scene fields as the editor saves them, after its on_before_save hook: one
  /// JSON object on one line, its "type" first, then the fields in their registered order.
  std::string editor_save(Component& component);

 private:
  friend class Object;
  friend class ObjectRef;
  friend class Component;
  friend class SceneFileLoader;
  // The scene file loader builds objects that are not live until the whole file has read well.
  /// Creates an object that is not live yet (no hooks, not searched) until go_live().
  Object& create_unloaded(std::string name, Object* parent, bool is_template) {
    return new_object(std::move(name), parent, is_template);
  }
  /// Makes `object` (and its children) live: each component gets on_create, then on_enable when
  /// active, in order, before the next component; children after their parent.
  void go_live(Object& object);
  /// Removes `object` (and its children) at once, running no hook: only for objects that never
  /// went live (a load that failed half-way).
  void discard(Object& object);
  Object* resolve(std::uint32_t slot, std::uint32_t generation) const;

  // One address per service type: the key of its entry in services_.
  template <class T>
  static constexpr char kServiceKey = 0;
  void set_service(const void* key, void* service);
  void* get_service(const void* key) const;

  /// Gives `owned` a slot, a new generation and the next creation serial.
  Object& place(std::unique_ptr<Object> owned);
  Object& new_object(std::string name, Object* parent, bool is_template);
  Object& copy_tree(const Object& original, Object* parent);
  /// Runs on_create (and on_enable when active). `added_in_editor`: a component added to a live
  /// object while editing also gets on_reset, as the editor does for a new component; one loaded
  /// with its scene keeps its saved fields.
  void create_component(Component& component, bool added_in_editor = false);
  void refresh_enabled(Component& component);
  /// Adds a just-attached component to the lists of the phases that need it.
  void track(Component& component);
  void refresh_tree(Object& object);
  void start_new_components();
  void run_frame_hooks();
  void destroy_pending();
  void remove_objects();
  /// Sets `o` to be removed by the next remove_objects and lists it in the batch.
  void mark_removing(Object& o);
  /// Keeps a removed copy of a template for the next copy of it; false when it cannot be reused.
  bool pool_copy(std::unique_ptr<Object>& object);
  /// A pooled copy of `original` refilled as copy_tree would make it, or null.
  Object* reuse_copy(const Object& original);

  // Removed copies of templates, per template, refilled and reused by instantiate so that a
  // spawn allocates nothing once warm.
  struct ClonePool {
    const Object* original = nullptr;
    std::vector<std::unique_ptr<Object>> free;
  };
  std::vector<ClonePool> clone_pools_;
  /// The pool of `original`'s copies, or null when it has none yet.
  ClonePool* find_pool(const Object& original);
  /// The pool of `original`'s copies, made empty when it has none yet.
  ClonePool& pool_of(const Object& original);

  struct Slot {
    std::unique_ptr<Object> object;
    std::uint32_t generation = 1;
  };
  std::vector<Object*> objects_;  // creation order
  // The objects of a removal batch (marked by mark_removing) and their serials; emptied by
  // remove_objects.
  std::vector<Object*> removed_objects_;
  std::vector<std::uint64_t> removed_serials_;
  std::vector<Slot> slots_;
  std::uint64_t next_serial_ = 0;  // creation order of objects, never reused
  std::vector<std::uint32_t> free_slots_;
  std::vector<ObjectRef> pending_destroy_;
  std::vector<ObjectRef> destroy_batch_;  // reused by destroy_pending
  std::vector<Component*> pending_start_;
  std::vector<Component*> start_batch_;  // reused by start_new_components
  OrderedComponents framed_;             // components that may have an on_frame
  std::size_t frame_cursor_ = 0;         // the one run_frame_hooks is at
  bool in_frame_hooks_ = false;
  bool stepping_ = false;  // inside step(): checked in builds with assertions
  Time time_;
  Input input_;
  PhysicsWorld physics_;
  Scheduler scheduler_;
  std::unique_ptr<SettingsStore> own_settings_;
  SettingsStore* settings_ = nullptr;
  Platform* platform_ = nullptr;
  std::vector<std::pair<const void*, void*>> services_;
};

}  // namespace skimlark
