#pragma once

// A scene-resident service: one enabled component of type T is the registered (global) instance
// of its type, reachable from anywhere through T::Instance(). When none is registered, a read
// searches the running scene for a ready one.

#include <vector>

#include "brambleworks/scene/bramble_behaviour.h"
#include "engine/component.h"
#include "engine/scene.h"

namespace Brambleworks::Common::Service {

/// Base of a service type T; T derives from Service<T>. Every per-type member is static in this
/// template, so two service types never share a slot. All members run on the main thread.
template <class T>
class Service : public BrambleBehaviour {
 public:
  /// The registered instance, or null. When none is registered, searches the running scene's
  /// components of type T (inactive ones included, in creation order) and registers the first
  /// ready one, which runs its OnServiceRegister() inside this call.
  static T* Instance() {
    if (T* registered = gInstance.get()) return registered;
    if (!alreadyLogged) LogLog<T>("[Static] instance not set, searching...");
    std::vector<T*> candidates;
    if (skimlark::Scene* scene = skimlark::Scene::current())
      candidates = scene->template components_of_type<T>();
    for (T* candidate : candidates) {
      if (candidate->InstanceReady()) {
        LogLog<T>(candidate, "[Static] instance found: `{0}`.", candidate->name());
        SetInstance(candidate);
        break;
      }
      if (!alreadyLogged)
        LogLog<T>(candidate,
                  "[Static] found `{0}` but not ready (is it enabled and active?), check it in editor and "
                  "fix any setup problems.",
                  candidate->name());
      alreadyLogged = true;
    }
    return gInstance.get();
  }
  /// Whether an instance is registered (reading it may search and register, as Instance()).
  static bool IsReady() { return Instance() != nullptr; }

  /// True between this component's enable and disable steps.
  bool InstanceReady() const { return _instanceReady; }
  /// Whether this component is the registered instance.
  bool IsInstance() const { return Instance() == static_cast<const T*>(this); }

  /// Registers this component again (running both hooks); nothing unless it is ready.
  void ReRegisterService() {
    if (!_instanceReady) return;
    UnregisterInstance(self());
    RegisterInstance(self());
  }

  /// Called right after this component became the registered instance.
  virtual void OnServiceRegister() {}
  /// Called on the registered instance right before it stops being it.
  virtual void OnServiceUnregister() {}

  /// Enable step: ready, then registered (a newly enabled instance takes over).
  void on_enable() override {
    _instanceReady = true;
    RegisterInstance(self());
  }
  /// Disable step: unregistered (hook runs while still ready), then not ready.
  void on_disable() override {
    UnregisterInstance(self());
    _instanceReady = false;
  }

 protected:
  Service() = default;

  /// Replaces the registered instance with `value` (null for none), running the hooks.
  static void SetInstance(T* value) {
    alreadyLogged = false;
    if (T* previous = gInstance.get()) {
      LogLog<T>(previous, "[Static] replacing previous instance.");
      previous->OnServiceUnregister();
    }
    gInstance = value;
    if (!value) {
      LogLog<T>("[Static] global instance set to null.");
      return;
    }
    LogLog<T>(value, "[Static] registering global instance to {0}.", value->name());
    value->OnServiceRegister();
  }
  /// Registers `instance` (SetInstance).
  static void RegisterInstance(T* instance) { SetInstance(instance); }
  /// Withdraws `instance` if it is the registered one; otherwise warns and changes nothing.
  static void UnregisterInstance(T* instance) {
    if (gInstance.get() == instance && instance) {
      SetInstance(nullptr);
      return;
    }
    LogWarn<T>(instance, "instance different than current, NOP.");
  }

  /// The registered instance; reads as none once its object is destroyed.
  inline static skimlark::ComponentRef<T> gInstance;
  bool _instanceReady = false;

 private:
  T* self() { return static_cast<T*>(this); }

  inline static bool alreadyLogged = false;
};

}  // namespace Brambleworks::Common::Service
