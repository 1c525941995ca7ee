/*
 * Connects the localization code's logging, culture, settings and clock to the engine. An instance
 * bound to a scene uses that scene's platform, settings and time; an unbound one turns to the
 * process-wide platform or the HostServices base.
 */
#include "brambleworks/scene/engine_host_services.h"

#include <typeindex>

#include "brambleworks/scene/scene_object_logger_ext.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/settings_store.h"

namespace Brambleworks::Localization {

namespace {

skimlark::LogType TypeOf(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return skimlark::LogType::Warning;
    case LogLevel::Error:
      return skimlark::LogType::Error;
    case LogLevel::Info:
      break;
  }
  return skimlark::LogType::Info;
}

}  // namespace

bool EngineHostServices::Logs(LogLevel level, const std::type_info& about) const {
  return Common::SceneObjectLoggerExt::GetLoggerByType(std::type_index(about)).logger.allows(TypeOf(level));
}

void EngineHostServices::Log(LogLevel level, const std::type_info* about, std::string_view message) const {
  // Without a type there is no logger to look up, so the line goes to the default one.
  if (about) {
    Common::SceneObjectLoggerExt::LogStaticLine(std::type_index(*about), TypeOf(level), std::string(message));
  } else {
    skimlark::default_logger().log(TypeOf(level), std::string(message), nullptr);
  }
}

std::string EngineHostServices::CurrentCulture() const {
  return scene_ ? scene_->platform().current_culture : skimlark::Platform::instance().current_culture;
}

std::optional<std::string> EngineHostServices::ReadSetting(std::string_view key) const {
  if (!scene_) return HostServices::ReadSetting(key);
  const skimlark::SettingsStore& store = scene_->settings();
  // Checked first so that an absent key differs from a stored empty string.
  if (!store.has_key(key)) return std::nullopt;
  return store.get_string(key);
}

void EngineHostServices::WriteSetting(std::string_view key, std::string_view value) const {
  if (!scene_) return HostServices::WriteSetting(key, value);
  skimlark::SettingsStore& store = scene_->settings();
  store.set_string(key, value);
  store.flush();
}

double EngineHostServices::Seconds() const { return scene_ ? scene_->time().real : HostServices::Seconds(); }

void UseEngineHostServices() {
  // Static, so the installed pointer stays valid after this returns.
  static const EngineHostServices services;
  SetHostServices(&services);
}

const HostServices& ScenesHostServices(const EngineHostServices& bound) {
  const HostServices& installed = GetHostServices();
  // An installed engine instance yields to the bound one, which knows its scene; another kind of
  // host keeps priority. The result may refer to bound, so it must not outlive it.
  if (!HostServicesInstalled() || dynamic_cast<const EngineHostServices*>(&installed)) return bound;
  return installed;
}

}  // namespace Brambleworks::Localization
