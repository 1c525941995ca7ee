#include "engine/input.h"

#include <algorithm>

namespace skimlark {

namespace {

// Capacity reserved up front so that a frame's events never allocate.
constexpr std::size_t kTouchCapacity = 16;

Touch* find_finger(std::vector<Touch>& touches, int finger) {
  for (Touch& t : touches)
    if (t.finger == finger) return &t;
  return nullptr;
}

bool has_finger(const std::vector<Touch>& touches, int finger) {
  return std::any_of(touches.begin(), touches.end(), [finger](const Touch& t) { return t.finger == finger; });
}

}  // namespace

Input::Input() {
  incoming_.reserve(kTouchCapacity);
  deferred_.reserve(kTouchCapacity);
  touches_.reserve(kTouchCapacity);
  bind("Jump", Key::Space);
  bind("Jump", Key::Up);
}

void Input::bind(std::string name, Key key) {
  if (!button(name)) buttons_.push_back(ButtonState{name});
  bindings_.push_back(Binding{std::move(name), key});
}

Input::ButtonState* Input::button(std::string_view name) {
  for (ButtonState& b : buttons_)
    if (b.name == name) return &b;
  return nullptr;
}

const Input::ButtonState* Input::button(std::string_view name) const {
  for (const ButtonState& b : buttons_)
    if (b.name == name) return &b;
  return nullptr;
}

bool Input::bound_key_held(const ButtonState& state) const {
  for (const Binding& binding : bindings_)
    if (binding.button == state.name && keys_held_[static_cast<int>(binding.key)]) return true;
  return false;
}

void Input::key_down(Key key) {
  bool& held = keys_held_[static_cast<int>(key)];
  if (held) return;  // auto-repeat
  held = true;
  for (const Binding& binding : bindings_) {
    if (binding.key != key) continue;
    ButtonState* state = button(binding.button);
    if (!state->held) state->pressed_since_last = true;
    state->held = true;
  }
}

void Input::key_up(Key key) {
  keys_held_[static_cast<int>(key)] = false;
  for (const Binding& binding : bindings_)
    if (binding.key == key) {
      ButtonState* state = button(binding.button);
      state->held = bound_key_held(*state);
    }
}

void Input::press_button(std::string_view name) {
  if (ButtonState* state = button(name)) state->pressed_since_last = true;
}

void Input::touch_began(int finger, Vec3 position) {
  incoming_.push_back(Touch{finger, TouchPhase::Began, position});
}
void Input::touch_moved(int finger, Vec3 position) {
  incoming_.push_back(Touch{finger, TouchPhase::Moved, position});
}
void Input::touch_ended(int finger, Vec3 position) {
  incoming_.push_back(Touch{finger, TouchPhase::Ended, position});
}

void Input::begin_frame() {
  for (ButtonState& b : buttons_) {
    b.down_this_frame = b.pressed_since_last;
    b.held_this_frame = b.held || b.pressed_since_last;
    b.pressed_since_last = false;
  }

  // Touches that ended last frame are gone; the rest stand still unless an event moves them.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) t.phase = TouchPhase::Stationary;

  // Events held back last frame come first, then what arrived since.
  incoming_.insert(incoming_.begin(), deferred_.begin(), deferred_.end());
  deferred_.clear();

  for (const Touch& event : incoming_) {
    // Once one event of a finger waits for the next frame, its later events wait behind it.
    if (has_finger(deferred_, event.finger)) {
      deferred_.push_back(event);
      continue;
    }
    Touch* touch = find_finger(touches_, event.finger);
    switch (event.phase) {
      case TouchPhase::Began:
        if (!touch) {
          touches_.push_back(Touch{event.finger, TouchPhase::Began, event.position});
        } else if (touch->phase == TouchPhase::Ended) {
          deferred_.push_back(event);  // a new press of a finger that just lifted: next frame
        } else {
          touch->position = event.position;
        }
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (touch && touch->phase != TouchPhase::Ended) {
          touch->position = event.position;
          if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
        }
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (!touch) break;
        // A touch that began and ended between two snapshots is seen as began this frame and
        // ended the next, so that a quick tap is never lost.
        if (touch->phase == TouchPhase::Began) {
          deferred_.push_back(event);
        } else {
          touch->phase = event.phase;
          touch->position = event.position;
        }
        break;
    }
  }
  incoming_.clear();
  std::sort(touches_.begin(), touches_.end(),
            [](const Touch& a, const Touch& b) { return a.finger < b.finger; });
}

bool Input::button_down(std::string_view name) const {
  const ButtonState* state = button(name);
  return state && state->down_this_frame;
}

bool Input::button_held(std::string_view name) const {
  const ButtonState* state = button(name);
  return state && state->held_this_frame;
}

}  // namespace skimlark
