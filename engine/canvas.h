#pragma once

// Where things land on the canvas, and what a press at a canvas point reaches. World units map
// through the camera, interface units from the canvas centre (y up), and the window shows the
// canvas letterboxed. The window, headless scripts, dumps and screenshots all go through this,
// so a press in a test takes exactly the path a finger takes in the window.

#include <optional>

#include "engine/component.h"
#include "engine/math.h"

namespace skimlark {

class Button;
class Object;
class Scene;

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
  /// Whether canvas pixel (`px`, `py`) lies on the canvas.
  bool on_canvas(float px, float py) const {
    return px >= 0 && py >= 0 && px <= canvas_width && py <= canvas_height;
  }
  /// A rectangle of `size` (world units) centred on world point `center`.
  PixelRect world_rect(Vec3 center, Vec3 size) const;
  /// A rectangle of `size` (canvas units) centred on interface point `center`.
  PixelRect ui_rect(Vec3 center, Vec3 size) const;
};

/// The part of a window of `window_w` x `window_h` pixels that shows a canvas of the given size,
/// scaled to fit and centred (letterboxed).
PixelRect letterbox(float canvas_w, float canvas_h, float window_w, float window_h);

/// The on-screen rectangle of `object` when it is shown and has a sized widget (its button's
/// size, else its image's, else its slider's, scaled by the object's world scale); else none.
std::optional<PixelRect> ui_rect_of(const Object& object, const Layout& layout);

/// What a press at a canvas point reaches.
struct PressTarget {
  /// The button it presses, or null.
  Button* button = nullptr;
  /// Whether the game sees it as a touch: false while a modal image (an advert) is shown.
  bool touch = true;
};

/// The hit test. Objects are drawn in creation order, so the last shown object under the point
/// that takes presses is hit: a shown button, or a shown image that blocks presses (a screen's
/// background). The press goes to the nearest enabled button on that object or its parents;
/// whatever lies under it gets nothing. While a modal image is shown, only the buttons of its
/// own subtree answer, and no press is a touch.
PressTarget press_target(const Scene& scene, const Layout& layout, float px, float py);

/// What a finger does at a canvas point.
enum class PointerAction { Press, Drag, Release };

/// The one finger of a mouse or a touch screen, at canvas points: what the window's events and
/// the headless script's press lines both drive.
class Pointer {
 public:
  explicit Pointer(Scene& scene) : scene_(scene) {}

  /// The finger goes down at canvas pixel (`px`, `py`): touch 0 begins there (unless a modal is
  /// shown) and the button the hit test finds is pressed. A finger still down lifts first.
  /// Returns false, doing nothing, for a point off the canvas.
  bool press(float px, float py);
  /// The finger, when down, moves to (`px`, `py`).
  void drag(float px, float py);
  /// The finger, when down, lifts where it is.
  void release();
  bool is_down() const { return down_; }
  /// Where the finger is (or last was), in canvas pixels.
  float x() const { return x_; }
  float y() const { return y_; }
  /// The button this finger pressed, while the finger is down and still on it (shown): what
  /// is drawn pressed. Null once it lifts or slides off.
  const Button* held() const;

 private:
  Scene& scene_;
  bool down_ = false;
  bool touching_ = false;  // the game saw this press as touch 0
  float x_ = 0, y_ = 0;    // canvas pixels
  Vec3 position_;          // interface units
  ComponentRef<Button> pressed_;
};

}  // namespace skimlark
