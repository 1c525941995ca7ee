#pragma once

// The desktop window: steps a scene at a fixed 1/60 s, draws it on vsync, plays its sounds,
// and turns the mouse and keys into the scene's input. The only door to SDL.

#include <filesystem>
#include <string>

namespace engine {
class Scene;
}

namespace engine::backend {

struct WindowOptions {
  std::string title = "Skimlark";
  /// When set, the last frame is saved here as PNG (with `frames`).
  std::filesystem::path screenshot;
  /// When above 0: exactly this many frames, each one fixed step, then the window closes.
  int frames = 0;
  /// Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are.
  std::string font_dir = "/usr/share/fonts/truetype/dejavu";
};

/// Exit code when there is no display to open a window on.
inline constexpr int kNoDisplay = 2;

/// Why no window can be opened here, without probing for one (no DISPLAY nor WAYLAND_DISPLAY,
/// and no SDL_VIDEODRIVER asked for); empty when a display may be there. One line, that
/// points to --headless.
std::string no_display_reason();

/// Runs `scene` (already loaded) in a window until it is closed or `options.frames` have run.
/// Returns 0; kNoDisplay after one line on stderr when no window can be opened; 1 when the
/// screenshot cannot be saved.
int run_window(Scene& scene, const WindowOptions& options);

}  // namespace engine::backend
