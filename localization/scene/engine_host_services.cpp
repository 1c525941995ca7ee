#include "brambleworks/scene/engine_host_services.h"

#include <typeindex>

#include "brambleworks/scene/scene_object_logger_ext.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace Brambleworks::Localization {

namespace {

engine::LogType TypeOf(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return engine::LogType::Warning;
    case LogLevel::Error:
      return engine::LogType::Error;
    case LogLevel::Info:
      break;
  }
  return engine::LogType::Info;
}

}  // namespace

bool EngineHostServices::Logs(LogLevel level, const std::type_info& about) const {
  return Common::SceneObjectLoggerExt::GetLoggerByType(std::type_index(about)).logger.allows(TypeOf(level));
}

void EngineHostServices::Log(LogLevel level, const std::type_info* about, std::string_view message) const {
  if (about) {
    Common::SceneObjectLoggerExt::LogStaticLine(std::type_index(*about), TypeOf(level), std::string(message));
  } else {
    engine::default_logger().log(TypeOf(level), std::string(message), nullptr);
  }
}

std::string EngineHostServices::CurrentCulture() const {
  return engine::Platform::instance().current_culture;
}

void UseEngineHostServices() {
  static const EngineHostServices services;
  SetHostServices(&services);
}

}  // namespace Brambleworks::Localization
