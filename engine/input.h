#pragma once

// Named virtual buttons and touches. Devices (the desktop backend, the headless script) feed
// events in; the frame loop takes a snapshot at the start of every frame, which is what
// components read during that frame.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace skimlark {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int finger = 0;  ///< 0 for a mouse press or the first finger
  TouchPhase phase = TouchPhase::Began;
  Vec3 position;  ///< screen position in canvas units
};

/// Physical keys the desktop maps to virtual buttons.
enum class Key { Space, Up, Down, Left, Right, Escape, Enter, Other };

class Input {
 public:
  Input();

  // ---- devices feed these between frames ----
  /// A key went down (repeats are ignored) / up.
  void key_down(Key key);
  void key_up(Key key);
  /// Presses the virtual button `name` directly for the next frame (headless `jump`).
  void press_button(std::string_view name);
  /// A touch (or mouse press, finger 0) began / moved / ended at `position`.
  void touch_began(int finger, Vec3 position);
  void touch_moved(int finger, Vec3 position);
  void touch_ended(int finger, Vec3 position);

  /// Makes this frame's snapshot from what arrived since the last one.
  void begin_frame();

  // ---- components read these during a frame ----
  /// Whether virtual button `name` ("Jump": space and up arrow) went down this frame.
  bool button_down(std::string_view name) const;
  /// Whether virtual button `name` is held.
  bool button_held(std::string_view name) const;
  /// Touches present this frame, first finger first.
  const std::vector<Touch>& touches() const { return touches_; }
  int touch_count() const { return static_cast<int>(touches_.size()); }

  /// Binds `key` to virtual button `name` (defaults: "Jump" ← Space, Up).
  void bind(std::string name, Key key);

 private:
  struct Binding {
    std::string button;
    Key key;
  };
  struct ButtonState {
    std::string name;
    bool held = false;                // a bound key is down now
    bool pressed_since_last = false;  // went down since the last snapshot
    bool down_this_frame = false;     // snapshot: went down before this frame
    bool held_this_frame = false;     // snapshot: held (or pressed) this frame
  };
  static constexpr int kKeyCount = static_cast<int>(Key::Other) + 1;
  bool bound_key_held(const ButtonState& state) const;
  ButtonState* button(std::string_view name);
  const ButtonState* button(std::string_view name) const;
  std::vector<Binding> bindings_;
  std::vector<ButtonState> buttons_;
  bool keys_held_[kKeyCount] = {};
  std::vector<Touch> incoming_;  // events since the last snapshot; phase is the event
  std::vector<Touch> deferred_;  // events held back a frame so that a quick tap is not lost
  std::vector<Touch> touches_;
};

}  // namespace skimlark
