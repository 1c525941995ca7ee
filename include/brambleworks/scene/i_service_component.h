#pragma once

#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/component.h"

namespace Brambleworks::Common::Service {

/// Names a service type ST (T or derived from it) to the per-type operations of
/// IServiceComponent<T>: its type, for keying connection flags, and its registry.
template <class T>
struct ServiceKey {
  std::type_index type;  ///< ST's type
  /// ST::Instance() as a T (may search, as Instance() does).
  T* (*instance)();
  /// ST::IsReady().
  bool (*is_ready)();

  /// The key of the service type ST.
  template <class ST>
  static ServiceKey of() {
    static_assert(std::is_base_of_v<T, ST>, "ST must be the service type or derive from it");
    return {typeid(ST), [] { return static_cast<T*>(ST::Instance()); }, [] { return ST::IsReady(); }};
  }
};

/// The contract of a component that attaches to a service of type T. A component keeps one
/// connection flag per service type. The template operations are what callers use; each is a
/// thin wrapper over the virtual operation for that service type, which implementations override.
template <class T>
class IServiceComponent {
 public:
  virtual ~IServiceComponent() = default;

  /// The component itself.
  virtual skimlark::Component& mono() = 0;

  /// Whether this component is connected to the service ST.
  template <class ST>
  bool IsConnected() {
    return IsConnectedTo(ServiceKey<T>::template of<ST>());
  }
  /// Attaches what this component contributes to ST's registered instance (nothing while ST is
  /// not ready).
  template <class ST>
  void Connect() {
    ConnectTo(ServiceKey<T>::template of<ST>());
  }
  /// Withdraws what Connect<ST>() attached.
  template <class ST>
  void Disconnect() {
    DisconnectFrom(ServiceKey<T>::template of<ST>());
  }

 protected:
  virtual bool IsConnectedTo(const ServiceKey<T>& service) = 0;
  virtual void ConnectTo(const ServiceKey<T>& service) = 0;
  virtual void DisconnectFrom(const ServiceKey<T>& service) = 0;
};

}  // namespace Brambleworks::Common::Service
