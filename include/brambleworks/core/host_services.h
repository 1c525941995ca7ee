#pragma once

/// @file
/// What the package needs of the program it runs in: a log, the device's culture, a place to
/// save the player's chosen locale and a clock for watching files. A host implements
/// HostServices and installs it with SetHostServices; until it does, the package logs to
/// stderr, reads the culture from the POSIX locale variables, saves nothing and times with the
/// system's steady clock.

#include <optional>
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
  /// The text saved under `key` by an earlier WriteSetting, in this run or an earlier one, or
  /// nothing when none is saved. The default saves nothing.
  virtual std::optional<std::string> ReadSetting(std::string_view key) const;
  /// Saves `value` under `key`, durably when the host can, to be read back in a later run. The
  /// default drops it.
  virtual void WriteSetting(std::string_view key, std::string_view value) const;
  /// Seconds since a fixed start on a clock that never goes back; spaces the looks at watched
  /// files. The default is the system's steady clock.
  virtual double Seconds() const;
};

/// The installed services (the default ones until a host installs its own).
const HostServices& GetHostServices();

/// Installs `services` (not owned), or the default ones again when null.
void SetHostServices(const HostServices* services);

/// Whether a host has installed services of its own (the default ones are in use otherwise).
bool HostServicesInstalled();

}  // namespace Brambleworks
