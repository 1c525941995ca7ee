#pragma once

// The command line of `skimlark`, shared by the window mode, the headless runner and the layers
// that read options they own (adverts, locale).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"

namespace app {

/// How advert placements behave in a headless run.
enum class AdsMode { Ready, Never };

/// Every option of `skimlark`, as given; unset ones keep these defaults.
struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string scene;     ///< --scene PATH; empty: the default scene
  std::string data_dir;  ///< --data-dir DIR; empty: see resolve_data_dir
  std::string assets;    ///< --assets DIR: the game's data (scenes/); empty: see find_assets
  std::optional<std::uint64_t> seed;
  std::string lang;     ///< --lang LANGUAGE: an English language name or an ISO 639 code
  std::string culture;  ///< --culture TAG, like "pt-BR"
  std::optional<skimlark::LocalDateTime> now;
  int fps = 60;
  AdsMode ads = AdsMode::Ready;
  std::string script;                ///< SCRIPT path; "-" or empty: standard input
  std::filesystem::path screenshot;  ///< --screenshot FILE.png: the window saves its last frame
  int frames = 0;                    ///< --frames N: the window runs N frames, then closes; 0: until closed
};

/// Options read from a command line, or why it could not be read.
struct ParsedOptions {
  Options options;
  std::string error;  ///< empty when the command line is good
};

/// Reads `args` (without the program name).
ParsedOptions parse_options(const std::vector<std::string>& args);
/// Reads argv as main() receives it.
ParsedOptions parse_options(int argc, const char* const* argv);

/// The text `--help` prints: options and script lines.
std::string usage();

/// The line `--version` prints.
std::string version_line();

/// The data directory: --data-dir, else $XDG_DATA_HOME/skimlark, else $HOME/.local/share/skimlark.
/// `env` reads an environment variable (null when unset); an empty result means none could be found.
std::filesystem::path resolve_data_dir(const Options& options,
                                       const std::function<const char*(const char*)>& env);

/// Applies --lang and --culture (after the environment has been read), --seed and --now to `platform`.
void apply_to_platform(const Options& options, skimlark::Platform& platform);

}  // namespace app
