#pragma once

// The package's logging front end: one engine logger and one LoggerConfig per class, and lines
// prefixed with thread, game time, class and object.
//
// Object lines (about a component) look like
//   [1] [3.5](LocalizationService)(Localization) message
// with the game clock as a 32-bit float in its shortest form; static lines (about a class) like
//   [1] [3.50](LocaleDatabase)(<static>) message
// with the clock to two decimals. The caller's format is filled in first and the prefix put in
// front of the result, so braces in class or object names are printed as they are.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "brambleworks/core/composite_format.h"
#include "brambleworks/scene/logger_config.h"
#include "engine/component.h"
#include "engine/log.h"

namespace Brambleworks::Common {

/// A class's logger and its config; both live for the whole run.
struct ClassLogger {
  skimlark::Logger& logger;  ///< where the lines go, with its switch and filter
  LoggerConfig& config;      ///< what their prefix shows
};

/// The package's log lines: one engine logger and one LoggerConfig per class, and lines prefixed
/// with thread, game time, class and object (see the top of this header).
class SceneObjectLoggerExt {
 public:
  /// One registry entry: the class's logger (enabled, every type let through, writing to the
  /// engine's log handler) and its shared config.
  struct Entry {
    std::unique_ptr<skimlark::Logger> logger;  ///< the class's logger
    std::shared_ptr<LoggerConfig> config;      ///< the class's config
  };

  /// Every class registered so far. Entries are added on first use and never replaced or removed.
  static const std::map<std::type_index, Entry>& loggers();

  /// The logger and config of `type`, registering it first (class name = its simple name,
  /// every flag set).
  ///@{
  static ClassLogger GetLoggerByType(std::type_index type);
  template <class T>
  static ClassLogger GetLoggerByType() {
    return GetLoggerByType(typeid(T));
  }
  ///@}

  /// Object line about `sceneObj` (class part from its runtime class), as information, warning or
  /// error. `format` is a composite format text filled from `args`.
  // The unnamed `int&...` pack keeps explicit template arguments away from these forms, so that
  // LogLog<T>(...) always means a static line of class T.
  ///@{
  template <int&..., class... Args>
  static void LogLog(const skimlark::Component& sceneObj, std::string_view format, const Args&... args) {
    Log(sceneObj, skimlark::LogType::Info, format, args...);
  }
  template <int&..., class... Args>
  static void LogWarn(const skimlark::Component& sceneObj, std::string_view format, const Args&... args) {
    Log(sceneObj, skimlark::LogType::Warning, format, args...);
  }
  template <int&..., class... Args>
  static void LogError(const skimlark::Component& sceneObj, std::string_view format, const Args&... args) {
    Log(sceneObj, skimlark::LogType::Error, format, args...);
  }
  ///@}

  /// Static line of class T with no context object.
  ///@{
  template <class T, class... Args>
  static void LogLog(std::string_view format, const Args&... args) {
    LogStatic<T>(skimlark::LogType::Info, nullptr, format, args...);
  }
  template <class T, class... Args>
  static void LogWarn(std::string_view format, const Args&... args) {
    LogStatic<T>(skimlark::LogType::Warning, nullptr, format, args...);
  }
  template <class T, class... Args>
  static void LogError(std::string_view format, const Args&... args) {
    LogStatic<T>(skimlark::LogType::Error, nullptr, format, args...);
  }
  ///@}
  /// Static line of class T with `sceneObj` (may be null) as the line's context.
  ///@{
  template <class T, class... Args>
  static void LogLog(const skimlark::Component* sceneObj, std::string_view format, const Args&... args) {
    LogStatic<T>(skimlark::LogType::Info, sceneObj, format, args...);
  }
  template <class T, class... Args>
  static void LogWarn(const skimlark::Component* sceneObj, std::string_view format, const Args&... args) {
    LogStatic<T>(skimlark::LogType::Warning, sceneObj, format, args...);
  }
  template <class T, class... Args>
  static void LogError(const skimlark::Component* sceneObj, std::string_view format, const Args&... args) {
    LogStatic<T>(skimlark::LogType::Error, sceneObj, format, args...);
  }
  ///@}

  /// A static line of the class `type`, already formatted, unless its logger filters `level` out.
  static void LogStaticLine(std::type_index type, skimlark::LogType level, std::string message) {
    ClassLogger entry = GetLoggerByType(type);
    if (entry.logger.allows(level)) Write(entry, level, nullptr, true, std::move(message));
  }

  /// The simple name of a class from its mangled name: no namespaces, no template arguments
  /// ("Brambleworks::Common::Service::Service<X>" gives "Service").
  ///@{
  static std::string SimpleClassName(const std::type_info& type);
  static std::string SimpleClassName(std::type_index type);
  ///@}

 private:
  /// Registers `type` unless it has an entry; returns its entry.
  static Entry& AddType(std::type_index type);
  template <class... Args>
  static void Log(const skimlark::Component& sceneObj, skimlark::LogType type, std::string_view format,
                  const Args&... args) {
    ClassLogger entry = GetLoggerByType(typeid(sceneObj));
    if (!entry.logger.allows(type)) return;
    Write(entry, type, &sceneObj, false, Format(format, args...));
  }
  template <class T, class... Args>
  static void LogStatic(skimlark::LogType type, const skimlark::Component* sceneObj, std::string_view format,
                        const Args&... args) {
    ClassLogger entry = GetLoggerByType<T>();
    if (!entry.logger.allows(type)) return;
    Write(entry, type, sceneObj, true, Format(format, args...));
  }
  /// Puts the prefix in front of the already formatted `message` and hands the line to the logger.
  static void Write(const ClassLogger& entry, skimlark::LogType type, const skimlark::Component* sceneObj,
                    bool is_static, std::string message);
};

}  // namespace Brambleworks::Common
