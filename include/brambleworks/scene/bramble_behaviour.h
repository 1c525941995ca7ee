#pragma once

#include <functional>
#include <string_view>

#include "brambleworks/scene/behaviour_run_delayed_ext.h"
#include "brambleworks/scene/scene_object_logger_ext.h"
#include "engine/component.h"

namespace Brambleworks::Common {

/// Base of the package's scene components: logging through the class's own logger and delayed
/// runs. Adds no state.
class BrambleBehaviour : public skimlark::Component {
 public:
  /// The logger of this object's runtime class.
  skimlark::Logger& logger() const { return SceneObjectLoggerExt::GetLoggerByType(typeid(*this)).logger; }
  /// The LoggerConfig of this object's runtime class.
  LoggerConfig& loggerConfig() const { return SceneObjectLoggerExt::GetLoggerByType(typeid(*this)).config; }

  /// Static lines of class T, as information, warning or error, with or without a context object
  /// (see SceneObjectLoggerExt).
  ///@{
  template <class T, class... Args>
  static void LogLog(std::string_view format, const Args&... args) {
    SceneObjectLoggerExt::LogLog<T>(format, args...);
  }
  template <class T, class... Args>
  static void LogWarn(std::string_view format, const Args&... args) {
    SceneObjectLoggerExt::LogWarn<T>(format, args...);
  }
  template <class T, class... Args>
  static void LogError(std::string_view format, const Args&... args) {
    SceneObjectLoggerExt::LogError<T>(format, args...);
  }
  template <class T, class... Args>
  static void LogLog(const skimlark::Component* sceneObj, std::string_view format, const Args&... args) {
    SceneObjectLoggerExt::LogLog<T>(sceneObj, format, args...);
  }
  template <class T, class... Args>
  static void LogWarn(const skimlark::Component* sceneObj, std::string_view format, const Args&... args) {
    SceneObjectLoggerExt::LogWarn<T>(sceneObj, format, args...);
  }
  template <class T, class... Args>
  static void LogError(const skimlark::Component* sceneObj, std::string_view format, const Args&... args) {
    SceneObjectLoggerExt::LogError<T>(sceneObj, format, args...);
  }
  ///@}

 protected:
  /// Object lines about this component, as information, warning or error.
  // The unnamed `int&...` pack keeps LogLog<T>(...) meaning the static forms above.
  ///@{
  template <int&..., class... Args>
  void LogLog(std::string_view format, const Args&... args) const {
    SceneObjectLoggerExt::LogLog(*this, format, args...);
  }
  template <int&..., class... Args>
  void LogWarn(std::string_view format, const Args&... args) const {
    SceneObjectLoggerExt::LogWarn(*this, format, args...);
  }
  template <int&..., class... Args>
  void LogError(std::string_view format, const Args&... args) const {
    SceneObjectLoggerExt::LogError(*this, format, args...);
  }
  ///@}

  /// Calls `a` once after `delay` seconds of game time, as a routine of this component.
  skimlark::RoutineHandle RunDelayed(float delay, std::function<void()> a) {
    return BehaviourRunDelayedExt::RunDelayed(*this, delay, std::move(a));
  }
  /// Calls `a` once after `delay` seconds of real time, as a routine of this component.
  skimlark::RoutineHandle RunDelayedRealtime(float delay, std::function<void()> a) {
    return BehaviourRunDelayedExt::RunDelayedRealtime(*this, delay, std::move(a));
  }
};

}  // namespace Brambleworks::Common
