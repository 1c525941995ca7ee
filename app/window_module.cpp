/*
 * Runs a script inside a window and exports the table through which the program reaches the window
 * code. A scripted run opens the window on the session's scene, ties the runner's frames, pointer
 * lines and screenshots to it, then calls the caller's script function, whose result becomes its
 * own.
 */
#include "app/window_module.h"

#include "app/session.h"
#include "engine/backend/text_measure_ttf.h"
#include "engine/runner.h"
#include "engine/runner_world.h"

namespace {

int run_window_script(app::Session& session, const skimlark::backend::WindowOptions& options,
                      const std::function<int(skimlark::Runner&)>& run_script) {
  std::unique_ptr<skimlark::backend::Window> window =
      skimlark::backend::Window::open(session.scene(), options);
  if (!window) return skimlark::backend::kNoDisplay;
  // The session must have been started as scripted, or runner() is null here.
  skimlark::Runner& runner = *session.runner();
  skimlark::backend::Window& w = *window;
  // This callback and the ones below refer to the local window, so they must not run after this
  // function returns.
  runner.set_frame([&w, &runner] {
    w.frame(true);
    if (w.quit_requested()) runner.stop();
  });
  skimlark::add_pointer_commands(
      runner, [&w](skimlark::PointerAction action, float x, float y) { w.push_pointer(action, x, y); });
  runner.add_command("screenshot",
                     [&w](skimlark::Runner&, const std::vector<std::string>& args) -> std::string {
                       // The returned text is the error, empty on success; the ending is
                       // case-sensitive, so "a.PNG" is refused.
                       if (args.size() != 1 || !args[0].ends_with(".png"))
                         return "screenshot takes one file name ending in .png";
                       if (std::string error = w.screenshot(args[0]); !error.empty())
                         return "cannot save the screenshot '" + args[0] + "': " + error;
                       return {};
                     });
  return run_script(runner);
}

const app::WindowModule kModule{
    &skimlark::backend::no_display_reason,
    &skimlark::backend::run_window,
    &run_window_script,
    &skimlark::backend::make_default_ttf_text_measurer,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const app::WindowModule* skimlark_window_module() {
  return &kModule;
}
