#pragma once

#include <string>
#include <utility>

namespace Brambleworks::Common {

/// What the prefix of a class's log lines shows. Shared by every line of that class: a change of
/// a field changes every later line.
struct LoggerConfig {
  /// A config printing the parts whose flags are set.
  LoggerConfig(std::string className, bool logClassName, bool logObjectName, bool logThreadId,
               bool logGameTime)
      : className(std::move(className)),
        logClassName(logClassName),
        logObjectName(logObjectName),
        logThreadId(logThreadId),
        logGameTime(logGameTime) {}

  /// The text of the class part, "(" className ")".
  std::string className;
  /// Print the class part.
  bool logClassName;
  /// Print the object part, "(" object name ") ".
  bool logObjectName;
  /// Print the thread part, "[" thread id "] ".
  bool logThreadId;
  /// Print the time part, "[" game seconds "]".
  bool logGameTime;
};

}  // namespace Brambleworks::Common
