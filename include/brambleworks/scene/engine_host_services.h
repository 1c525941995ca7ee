#pragma once

/// @file
/// The engine's implementation of the core's HostServices, the one the game uses.

#include "brambleworks/core/host_services.h"

namespace skimlark {
class Scene;
}

namespace Brambleworks::Localization {

/// Lines about a class go through the package's class loggers (with their thread, game time and
/// class prefix), bare lines to the engine's default logger. Bound to a scene, the culture is
/// that scene's platform's, settings live in the scene's settings store and the clock is the
/// scene's real time; unbound, the culture is the engine platform's, nothing is saved and the
/// clock is the system's steady clock.
class EngineHostServices final : public HostServices {
 public:
  /// Services bound to `scene` (not owned), or unbound when null.
  explicit EngineHostServices(const skimlark::Scene* scene = nullptr) : scene_(scene) {}

  bool Logs(LogLevel level, const std::type_info& about) const override;
  void Log(LogLevel level, const std::type_info* about, std::string_view message) const override;
  std::string CurrentCulture() const override;
  std::optional<std::string> ReadSetting(std::string_view key) const override;
  void WriteSetting(std::string_view key, std::string_view value) const override;
  double Seconds() const override;

 private:
  const skimlark::Scene* scene_;
};

/// Installs the engine's host services for the rest of the run (register_localization_components
/// does it too). Safe to call more than once.
void UseEngineHostServices();

/// The services a scene component uses: those a host installed with SetHostServices, or
/// `bound` (the engine's, bound to the component's scene) while the engine's or the default
/// ones are installed.
const HostServices& ScenesHostServices(const EngineHostServices& bound);

}  // namespace Brambleworks::Localization
