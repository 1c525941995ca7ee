#pragma once

// User-interface widgets, animator, audio source and the shape renderer, as scene components.
// They hold state only; the desktop backend draws and plays them.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/schema.h"

namespace engine {

/// A named sprite, font or clip asset (the backend resolves the name).
struct Sprite {
  std::string name;
  friend bool operator==(const Sprite&, const Sprite&) = default;
};
struct Font {
  std::string name;
  friend bool operator==(const Font&, const Font&) = default;
};
struct AudioClip {
  std::string name;
  friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

/// An RGBA colour, components 0 to 1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

/// A text label. `text` is rewritten in place (its buffer is reused).
class Label : public Component {
 public:
  std::string text;
  float font_size = 32.0f;
  Color color;
  static void describe(SchemaBuilder<Label>& s);
};

/// A text label with a font asset.
class RichLabel : public Component {
 public:
  std::string text;
  Font font;
  float font_size = 32.0f;
  Color color;
  static void describe(SchemaBuilder<RichLabel>& s);
};

/// An image showing a sprite; its size on screen follows the object's scale.
class Image : public Component {
 public:
  Sprite sprite;
  Vec3 size{100.0f, 100.0f, 0.0f};
  Color color;
  static void describe(SchemaBuilder<Image>& s);
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A slider: a bar filled to `value` (0 to 1) in `direction`.
class Slider : public Component {
 public:
  SliderDirection direction = SliderDirection::LeftToRight;
  float value = 0.5f;
  Vec3 size{300.0f, 30.0f, 0.0f};
  static void describe(SchemaBuilder<Slider>& s);
};

/// A method to call on a component: `{"target": "path", "component": "Type", "method": "Name"}`.
struct MethodBinding {
  std::string target;
  std::string component;
  std::string method;
};

/// A button: a click calls the bound method. Clicking a hidden or inactive button does nothing.
class Button : public Component {
 public:
  MethodBinding onClick;
  Vec3 size{200.0f, 60.0f, 0.0f};
  /// Presses the button: calls the bound method when the button is active and enabled.
  /// Returns whether it fired.
  bool click();
  static void describe(SchemaBuilder<Button>& s);
};

/// How an animator state shows: a colour for the object's shape, a blink, an overlay alpha.
struct AnimatorState {
  std::string name;
  Color color;
  float blink = 0.0f;  ///< blinks per second; 0 for steady
  float alpha = 1.0f;  ///< overlay opacity
};

/// Plays named states. An unknown state name logs a warning and keeps the current state.
class Animator : public Component {
 public:
  std::vector<AnimatorState> states;
  std::string state;  ///< the current state's name (the initial state in a scene file)

  /// Makes `name` the current state.
  void play(std::string_view name);
  const AnimatorState* current() const;
  static void describe(SchemaBuilder<Animator>& s);
};

/// Plays one clip. The backend plays it through the sound device (silently without one).
class AudioSource : public Component {
 public:
  AudioClip clip;
  bool loop = false;
  float volume = 1.0f;

  void play();
  void stop();
  bool is_playing() const { return playing_; }
  /// Plays started since the backend last looked (it clears this).
  int plays_requested = 0;
  static void describe(SchemaBuilder<AudioSource>& s);

 private:
  bool playing_ = false;
};

enum class ShapeKind { Rectangle, Circle };

/// What a world object looks like: a rectangle or circle of a colour and size (world units).
class ShapeRenderer : public Component {
 public:
  ShapeKind shape = ShapeKind::Rectangle;
  Color color;
  Vec3 size{1.0f, 1.0f, 0.0f};
  static void describe(SchemaBuilder<ShapeRenderer>& s);
};

/// Registers every engine component (widgets, physics, shapes) with the TypeRegistry.
void register_engine_components();

}  // namespace engine
