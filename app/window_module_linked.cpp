// The window library linked into the program itself, where nothing is loaded at run time (the
// web build's page).

#include "app/window_module.h"

extern "C" const app::WindowModule* skimlark_window_module();

namespace app {

const WindowModule* load_window_module(std::string&) { return skimlark_window_module(); }

const TextModule* load_text_module(std::string&) {
  static const TextModule linked{skimlark_window_module()->make_text_measurer};
  return &linked;
}

}  // namespace app
