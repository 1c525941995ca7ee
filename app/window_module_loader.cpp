/*
 * Finds the window library in the running executable's own directory, loads it and asks its entry
 * point for the module table. The outcome, good or bad, is kept in function statics for the life
 * of the process.
 */
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "app/window_module.h"

namespace app {

const WindowModule* load_window_module(std::string& error) {
  static const WindowModule* loaded = nullptr;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    // Set before the attempt, so a failed load is not retried; later calls return null with the
    // same stored text.
    tried = true;
    // Beside the program itself, wherever it was started from.
    std::error_code ignored;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    const std::filesystem::path library = self.parent_path() / "libskimlark_window.so";
    // The handle is never closed, because the returned table and its functions live inside the
    // library.
    if (void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL)) {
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
