/*
 * Finds the program's own file and works out from its folder where the game data and the shared
 * libraries lie. The path from own_executable is handed to find_assets and the candidate
 * functions, which keep no state. Only find_assets looks on the disk and picks a folder; the
 * library functions return paths to try in order, without checking that they exist.
 */
#include "app/locations.h"

#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kGameScene = "scenes/game.json";

// The error_code overload does not throw: a folder that is missing or cannot be read simply counts
// as not holding the scene.
bool holds_game_scene(const fs::path& dir) {
  std::error_code ignored;
  return fs::is_regular_file(dir / kGameScene, ignored);
}

}  // namespace

fs::path own_executable() {
#ifdef __EMSCRIPTEN__
  // Under node the program is its script, given to node as its first argument; in a page it is
  // the root of the packed files, laid out like an installed tree (bin/, share/skimlark/).
  const char* script = emscripten_run_script_string(
      "(typeof process === 'object' && process.argv && process.argv[1]) || '/bin/skimlark'");
  std::error_code ignored;
  const fs::path path = fs::absolute(script ? script : "", ignored);
  return path;
#else
  std::error_code ignored;
  return fs::read_symlink("/proc/self/exe", ignored);
#endif
}

fs::path find_assets(const std::string& given, const char* variable, const fs::path& executable,
                     std::string& error) {
  if (!given.empty()) return given;
  if (variable && *variable) return variable;
  error.clear();
  if (executable.empty()) {
    error = "cannot tell where the program is, so not where its data is; pass --assets DIR or set ";
    error += kAssetsVariable;
    return {};
  }
  const fs::path bin = executable.parent_path();
  // For /usr/bin/skimlark this is /usr/share/skimlark. The ".." is folded in the text alone,
  // without following links.
  const fs::path installed = (bin / ".." / "share" / "skimlark").lexically_normal();
  if (holds_game_scene(installed)) return installed;
  // From /src/build/app it tries /src/build/app/assets, /src/build/assets, then /src/assets. The
  // root is its own parent, so the break below is what ends the walk there.
  for (fs::path dir = bin; !dir.empty(); dir = dir.parent_path()) {
    if (holds_game_scene(dir / "assets")) return dir / "assets";
    if (dir == dir.parent_path()) break;
  }
  error = "cannot find the game's data (" + std::string(kGameScene) + ") in " + installed.string() +
          " or in an assets/ folder above " + bin.string() + "; pass --assets DIR or set " + kAssetsVariable;
  return {};
}

std::vector<fs::path> library_candidates(const fs::path& executable, const std::string& file_name) {
  const fs::path bin = executable.parent_path();
  return {bin / file_name, (bin / ".." / "lib" / "skimlark" / file_name).lexically_normal()};
}

std::vector<fs::path> window_library_candidates(const fs::path& executable) {
  return library_candidates(executable, "libskimlark_window.so");
}

}  // namespace app
