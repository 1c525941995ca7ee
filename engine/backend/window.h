#pragma once

// The desktop window: opens on a scene, turns the platform's mouse and key events into the
// engine's input (presses go through the engine's Pointer, so they take the same path as a
// headless script's), and runs frames: step the scene, draw it, play its sounds. The only door
// to SDL.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/backend/fonts.h"
#include "engine/canvas.h"

namespace skimlark {
class Scene;
}

namespace skimlark::backend {

struct WindowOptions {
  std::string title = "Skimlark";
  /// When set, the last frame is saved here as PNG (with `frames`).
  std::filesystem::path screenshot;
  /// When above 0: exactly this many frames, each one fixed step, then the window closes.
  int frames = 0;
  /// Draw with the software renderer, so that pictures are the same on every machine (a
  /// scripted run or a screenshot).
  bool software = false;
  /// The body and display faces.
  Fonts fonts;
  /// Real time in seconds, for tests: when set, the window reads it instead of the platform's
  /// counter and does not sleep out the rest of a frame, so a test decides how much time passes.
  std::function<double()> clock;
};

/// Exit code when there is no display to open a window on.
inline constexpr int kNoDisplay = 2;

/// Why no window can be opened here, without probing for one (no DISPLAY nor WAYLAND_DISPLAY,
/// and no SDL_VIDEODRIVER asked for); empty when a display may be there. One line, that
/// points to --headless.
std::string no_display_reason();

class Window {
 public:
  /// Opens a window on `scene` (already loaded; borrowed for the window's life). Returns null,
  /// after one line on stderr, when no window can be opened here.
  static std::unique_ptr<Window> open(Scene& scene, const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Turns the waiting platform events into engine input: the left mouse button and a finger
  /// are the Pointer at their canvas point, keys feed the virtual buttons, and Escape or the
  /// close button ask to quit.
  void handle_events();
  /// Whether Escape or the close button asked to quit.
  bool quit_requested() const { return quit_; }
  /// Whether the window is minimised (or hidden): its frames then run no step and draw nothing.
  bool minimised() const { return minimised_; }
  /// One frame: events, then one fixed step (`fixed`) or as many as real time asks, then the
  /// frame drawn, shown and heard. While minimised and not `fixed`, it only waits for events.
  void frame(bool fixed);
  /// Draws the scene as it stands and saves that picture as PNG; returns an error text or "".
  std::string screenshot(const std::filesystem::path& file);
  /// A finger action at canvas point (x, y), put through the platform's own event queue as a
  /// mouse event would arrive, and handled at once.
  void push_pointer(PointerAction action, float x, float y);

 private:
  struct Sdl;
  Window(Scene& scene, const WindowOptions& options);
  // Draws the scene (`always`, or when it changed); whether it drew.
  bool draw(bool always);
  void set_minimised(bool minimised);
  // The canvas's place in the renderer's output, and the output's pixels per window point.
  void update_view();
  /// Real time in seconds: the injected clock, else the platform's counter.
  double seconds_now() const;
  Scene& scene_;
  WindowOptions options_;
  std::unique_ptr<Sdl> sdl_;
  Pointer pointer_;
  Layout layout_;
  PixelRect view_{};
  float pixels_per_point_ = 1.0f;
  bool redraw_ = true;  // the next frame is drawn even when the scene looks the same
  bool quit_ = false;
  bool minimised_ = false;  // hidden or turned
  bool hidden_ = false;     // minimised or hidden, as the platform said
  bool turned_ = false;     // a page on a phone held sideways
};

/// Runs `scene` (already loaded) in a window until it is closed or `options.frames` have run.
/// Returns 0; kNoDisplay after one line on stderr when no window can be opened; 1 when the
/// screenshot cannot be saved.
int run_window(Scene& scene, const WindowOptions& options);

}  // namespace skimlark::backend
