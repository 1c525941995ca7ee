#pragma once

/// @file
/// What the core needs of the program it runs in: a log and the device's culture. A host
/// implements HostServices and installs it with SetHostServices; until it does, the core logs
/// to stderr and reads the culture from the POSIX locale variables.

#include <string>
#include <string_view>
#include <typeinfo>

namespace Brambleworks {

/// The severity of a log line.
enum class LogLevel { Info, Warning, Error };

/// The host's own services, as the core uses them. Calls come from the thread that uses the
/// core; an implementation lives at least as long as it is installed.
class HostServices {
 public:
  virtual ~HostServices() = default;

  /// Whether a line of `level` about the class `about` would be written; lets the core skip
  /// building a line nobody reads.
  virtual bool Logs(LogLevel level, const std::type_info& about) const {
    (void)level;
    (void)about;
    return true;
  }
  /// Writes one line of `level`. `about` is the class the line is about (the host may prefix
  /// its name, its thread and its clock), or null for a line to be written as it is.
  virtual void Log(LogLevel level, const std::type_info* about, std::string_view message) const = 0;
  /// The device's current culture as a tag of language, optional script and region joined by
  /// hyphens ("pt-BR").
  virtual std::string CurrentCulture() const = 0;
};

/// The installed services (the default ones until a host installs its own).
const HostServices& GetHostServices();

/// Installs `services` (not owned), or the default ones again when null.
void SetHostServices(const HostServices* services);

}  // namespace Brambleworks
