#pragma once

// Where the programs find what they ship. Nothing of the machine they were built on is compiled
// in: everything is found from the program's own path, so a build tree, an installed tree and an
// unpacked package all work wherever they are.

#include <filesystem>
#include <string>
#include <vector>

namespace app {

/// The environment variable that names the game's data folder, like --assets.
inline constexpr const char* kAssetsVariable = "SKIMLARK_ASSETS";

/// The running program's own file (/proc/self/exe; under node, its script; in a page, the root
/// its files are packed under). Empty when it cannot be told.
std::filesystem::path own_executable();

/// The game's data folder (the one holding scenes/game.json), first of:
/// - `given` (--assets DIR) or else `variable` (the value of SKIMLARK_ASSETS), taken as they
///   are when not empty;
/// - ../share/skimlark from the program's folder: an installed tree (bin/, share/skimlark/);
/// - the assets/ folder of the source tree the program was built in, found by walking up from
///   the program's folder: a build tree inside its source tree.
/// Empty when none was found; `error` then says where it looked and how to point elsewhere.
std::filesystem::path find_assets(const std::string& given, const char* variable,
                                  const std::filesystem::path& executable, std::string& error);

/// Where the window library may be, in the order to try: beside the program (a build tree), then
/// ../lib/skimlark/ from its folder (an installed tree).
std::vector<std::filesystem::path> window_library_candidates(const std::filesystem::path& executable);
/// The same places for any of the program's own libraries (`file_name`, as libskimlark_text.so).
std::vector<std::filesystem::path> library_candidates(const std::filesystem::path& executable,
                                                      const std::string& file_name);

}  // namespace app
