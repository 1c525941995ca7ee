#pragma once

/// @file
/// The engine's implementation of the core's HostServices, the one the game uses.

#include "brambleworks/core/host_services.h"

namespace Brambleworks::Localization {

/// Lines about a class go through the package's class loggers (with their thread, game time and
/// class prefix), bare lines to the engine's default logger; the culture is the engine
/// platform's current culture.
class EngineHostServices final : public HostServices {
 public:
  bool Logs(LogLevel level, const std::type_info& about) const override;
  void Log(LogLevel level, const std::type_info* about, std::string_view message) const override;
  std::string CurrentCulture() const override;
};

/// Installs the engine's host services for the rest of the run (register_localization_components
/// does it too). Safe to call more than once.
void UseEngineHostServices();

}  // namespace Brambleworks::Localization
