#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/locations.h"
#include "app/window_module.h"

namespace app {

const WindowModule* load_window_module(std::string& error) {
  static const WindowModule* loaded = nullptr;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    // Found from the program itself, wherever it was started from: beside it in a build tree,
    // in lib/skimlark/ of an installed one.
    const std::vector<std::filesystem::path> candidates = window_library_candidates(own_executable());
    std::filesystem::path library;
    std::error_code ignored;
    for (const std::filesystem::path& candidate : candidates) {
      if (std::filesystem::exists(candidate, ignored)) {
        library = candidate;
        break;
      }
    }
    if (library.empty()) {
      failure = "cannot find the window library; looked for";
      for (const std::filesystem::path& candidate : candidates) failure += " " + candidate.string();
    } else if (void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      using Entry = const WindowModule* (*)();
      if (auto entry = reinterpret_cast<Entry>(::dlsym(handle, kWindowModuleEntry)))
        loaded = entry();
      else
        failure = "the window library " + library.string() + " has no " + kWindowModuleEntry;
    } else {
      const char* why = ::dlerror();
      failure = "cannot load the window library: " + std::string(why ? why : library.string());
    }
  }
  if (!loaded) error = failure;
  return loaded;
}

}  // namespace app
