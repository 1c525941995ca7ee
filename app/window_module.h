#pragma once

// The window half of skimlark, built as a library of its own and loaded only when a run needs a
// window, and its text measurer as a smaller one loaded only when a run measures text, so that a
// headless run never loads SDL and its libraries.

#include <functional>
#include <memory>
#include <string>

#include "engine/backend/window.h"
#include "engine/text_measure.h"

namespace skimlark {
class Runner;
class Scene;
}  // namespace skimlark

namespace app {

class Session;

/// What the window library hands to the program.
struct WindowModule {
  /// skimlark::backend::no_display_reason.
  std::string (*no_display_reason)();
  /// skimlark::backend::run_window.
  int (*run_window)(skimlark::Scene& scene, const skimlark::backend::WindowOptions& options);
  /// Runs a script in the window: each runner frame is a window frame, `press`/`drag`/`release`
  /// go through the window's own events and `screenshot FILE.png` saves the frame as drawn.
  /// `run_script` runs the script on the runner; its result is returned.
  int (*run_window_script)(Session& session, const skimlark::backend::WindowOptions& options,
                           const std::function<int(skimlark::Runner&)>& run_script);
  /// The text measurer on the window's fonts (see skimlark::set_text_measurer_factory).
  std::unique_ptr<skimlark::TextMeasurer> (*make_text_measurer)();
};

/// What the text library hands to the program: the window's text measurer alone, in a library
/// that links the font library only, so that measuring text loads a fraction of the window's.
struct TextModule {
  /// The text measurer on the window's fonts (see skimlark::set_text_measurer_factory).
  std::unique_ptr<skimlark::TextMeasurer> (*make_text_measurer)();
};

/// The name of the library's one entry point, which returns the WindowModule.
inline constexpr const char* kWindowModuleEntry = "skimlark_window_module";
/// The text library's one entry point, which returns the TextModule.
inline constexpr const char* kTextModuleEntry = "skimlark_text_module";

/// The window library beside this program, loaded at the first call; null, with `error` saying
/// why, when it is missing or cannot load.
const WindowModule* load_window_module(std::string& error);

/// The text library beside this program, loaded at the first call, as load_window_module.
const TextModule* load_text_module(std::string& error);

}  // namespace app
