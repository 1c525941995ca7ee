#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/locations.h"
#include "app/window_module.h"

namespace app {

namespace {

// The library `file_name` (`what` in messages) found from the program itself, wherever it was
// started from (beside it in a build tree, in lib/skimlark/ of an installed one), and the value of
// its entry point; null, with `error` saying why, when it is missing or cannot load.
const void* load_module(const char* what, const char* file_name, const char* entry_name, std::string& error) {
  const std::vector<std::filesystem::path> candidates = library_candidates(own_executable(), file_name);
  std::filesystem::path library;
  std::error_code ignored;
  for (const std::filesystem::path& candidate : candidates) {
    if (std::filesystem::exists(candidate, ignored)) {
      library = candidate;
      break;
    }
  }
  if (library.empty()) {
    error = std::string("cannot find ") + what + "; looked for";
    for (const std::filesystem::path& candidate : candidates) error += " " + candidate.string();
    return nullptr;
  }
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    error = std::string("cannot load ") + what + ": " + (why ? why : library.string());
    return nullptr;
  }
  using Entry = const void* (*)();
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, entry_name));
  if (!entry) {
    error = std::string(what) + " " + library.string() + " has no " + entry_name;
    return nullptr;
  }
  return entry();
}

}  // namespace

const WindowModule* load_window_module(std::string& error) {
  static std::string failure;
  static const auto* loaded = static_cast<const WindowModule*>(
      load_module("the window library", "libskimlark_window.so", kWindowModuleEntry, failure));
  if (!loaded) error = failure;
  return loaded;
}

const TextModule* load_text_module(std::string& error) {
  static std::string failure;
  static const auto* loaded = static_cast<const TextModule*>(
      load_module("the text library", "libskimlark_text.so", kTextModuleEntry, failure));
  if (!loaded) error = failure;
  return loaded;
}

}  // namespace app
