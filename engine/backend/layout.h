#pragma once

// Where things land on the canvas: world units through the camera, interface units from the
// canvas centre (y up), and the window's letterboxed view of the canvas. Pure arithmetic, so the
// window, the click test and the screenshot test agree.

#include "engine/math.h"

namespace engine {
class Button;
class Scene;
}  // namespace engine

namespace engine::backend {

/// A rectangle in canvas pixels (origin top left, y down).
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

/// The canvas and the world camera of one frame.
struct Layout {
  float canvas_width = 540.0f;
  float canvas_height = 960.0f;
  Vec3 camera_center{2.0f, 6.0f, 0.0f};
  float view_height = 12.0f;

  /// The layout of `scene`: its first active Camera, else a default view that fits the play
  /// field (x -6 to 10, y 0 to 12) into the portrait canvas.
  static Layout of(const Scene& scene);

  /// World units to canvas pixels.
  float pixels_per_unit() const { return canvas_height / view_height; }
  /// A world point to canvas pixels.
  void world_to_canvas(Vec3 world, float& px, float& py) const;
  /// An interface point (canvas units from the centre, y up) to canvas pixels.
  void ui_to_canvas(Vec3 ui, float& px, float& py) const {
    px = canvas_width * 0.5f + ui.x;
    py = canvas_height * 0.5f - ui.y;
  }
  /// Canvas pixels to an interface point.
  Vec3 canvas_to_ui(float px, float py) const {
    return {px - canvas_width * 0.5f, canvas_height * 0.5f - py, 0};
  }
  /// A rectangle of `size` (world units) centred on world point `center`.
  PixelRect world_rect(Vec3 center, Vec3 size) const;
  /// A rectangle of `size` (canvas units) centred on interface point `center`.
  PixelRect ui_rect(Vec3 center, Vec3 size) const;
};

/// The part of a window of `window_w` x `window_h` pixels that shows a canvas of the given size,
/// scaled to fit and centred (letterboxed).
PixelRect letterbox(float canvas_w, float canvas_h, float window_w, float window_h);

/// The topmost (last created) active, enabled button whose rectangle holds canvas pixel
/// (`px`, `py`), or null: what a touch that begins there presses.
Button* button_at(const Scene& scene, const Layout& layout, float px, float py);

}  // namespace engine::backend
