/*
 * Keeps one logger and one set of settings for each C++ type, and builds log lines with the
 * prefixes those settings switch on. An entry is made the first time its type is asked for and
 * reused from then on, named after the type's short class name. Write puts the prefixes before the
 * message and passes the line on with the scene object it concerns, if there is one.
 */
#include "brambleworks/scene/scene_object_logger_ext.h"

#include <cxxabi.h>

#include <charconv>
#include <cstdlib>

#include "engine/platform.h"
#include "engine/scene.h"

namespace Brambleworks::Common {

namespace {

// AddType hands out references into this map. Its nodes stay put when other types are added, which
// a container that moves its elements would not guarantee.
std::map<std::type_index, SceneObjectLoggerExt::Entry>& registry() {
  static std::map<std::type_index, SceneObjectLoggerExt::Entry> loggers;
  return loggers;
}

// The game clock, in seconds, of the scene of the component a line is about; for a line about no
// component, of the running scene, and 0 when none runs.
float game_time(const skimlark::Component* about) {
  const skimlark::Scene* scene = about ? &about->scene() : skimlark::Scene::current();
  return scene ? static_cast<float>(scene->time().game) : 0.0f;
}

}  // namespace

const std::map<std::type_index, SceneObjectLoggerExt::Entry>& SceneObjectLoggerExt::loggers() {
  return registry();
}

SceneObjectLoggerExt::Entry& SceneObjectLoggerExt::AddType(std::type_index type) {
  auto& map = registry();
  auto it = map.find(type);
  // Only a new type gets the defaults, with all four switches on; a known entry comes back with
  // its settings untouched.
  if (it == map.end()) {
    Entry entry;
    entry.logger = std::make_unique<skimlark::Logger>();
    entry.config = std::make_shared<LoggerConfig>(SimpleClassName(type), true, true, true, true);
    it = map.emplace(type, std::move(entry)).first;
  }
  return it->second;
}

ClassLogger SceneObjectLoggerExt::GetLoggerByType(std::type_index type) {
  Entry& entry = AddType(type);
  return {*entry.logger, *entry.config};
}

std::string SceneObjectLoggerExt::SimpleClassName(const std::type_info& type) {
  return SimpleClassName(std::type_index(type));
}

// For "ns::Box<ns::Item>" the filter leaves "ns::Box" and the result is "Box"; searching the full
// name for the last "::" would give "Item>".
std::string SceneObjectLoggerExt::SimpleClassName(std::type_index type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string full = status == 0 && demangled ? demangled : type.name();
  // __cxa_demangle allocates its result with malloc, so it is released with free once copied; on
  // failure the pointer is null, which free accepts.
  std::free(demangled);
  // Keep only what is outside template arguments and parentheses, then drop the namespaces
  // (and enclosing classes or functions) before the last "::".
  std::string outer;
  int depth = 0;
  for (char c : full) {
    if (c == '<' || c == '(') {
      ++depth;
    } else if (c == '>' || c == ')') {
      // An unmatched '>', as in "operator->", must not take depth below zero, or every later
      // character would be dropped.
      if (depth > 0) --depth;
    } else if (depth == 0) {
      outer.push_back(c);
    }
  }
  std::size_t last = outer.rfind("::");
  std::string name = last == std::string::npos ? outer : outer.substr(last + 2);
  return name.empty() ? full : name;
}

// sceneObj may be null for a static line. When is_static is false and object names are logged it
// must not be, since its name is read.
void SceneObjectLoggerExt::Write(const ClassLogger& entry, skimlark::LogType type,
                                 const skimlark::Component* sceneObj, bool is_static, std::string message) {
  const LoggerConfig& config = entry.config;
  std::string line;
  line.reserve(message.size() + config.className.size() + 32);
  if (config.logThreadId) {
    char buf[16];
    // to_chars writes no terminating zero, so only the characters up to end are appended.
    auto end = std::to_chars(buf, buf + sizeof buf, skimlark::thread_id()).ptr;
    line += '[';
    line.append(buf, end);
    line += "] ";
  }
  if (config.logGameTime) {
    float now = game_time(sceneObj);
    line += '[';
    if (is_static) {
      FormatArg(now).append_to(line, "0.00");
    } else {
      FormatArg(now).append_to(line);
    }
    line += ']';
  }
  if (config.logClassName) {
    line += '(';
    line += config.className;
    line += ')';
  }
  if (config.logObjectName) {
    line += '(';
    line += is_static ? std::string_view("<static>") : std::string_view(sceneObj->name());
    line += ") ";
  }
  line += message;
  entry.logger.log(type, line, sceneObj ? &sceneObj->object() : nullptr);
}

}  // namespace Brambleworks::Common
