#pragma once

// User-interface widgets, animator, audio source and the shape renderer, as scene components.
// They hold state only; the desktop backend draws and plays them.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/field_types.h"
#include "engine/math.h"
#include "engine/schema.h"

namespace skimlark {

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

/// Asset names read as strings ("ball"); null or "" is no asset.
template <class A>
struct AssetFieldTraits {
  static constexpr bool reference = false;
  static void read(A& out, const json::Value& v, const FieldReadContext& ctx) {
    if (v.is_null()) {
      out.name.clear();
      return;
    }
    auto text = v.string();
    if (!text) ctx.fail("an asset name (string) or null");
    out.name.assign(*text);
  }
  static void write(const A& value, json::Writer out) {
    if (value.name.empty()) return out.null();
    out.string(value.name);
  }
};
template <>
struct FieldTraits<Sprite> : AssetFieldTraits<Sprite> {
  static constexpr std::string_view kind = "sprite";
};
template <>
struct FieldTraits<Font> : AssetFieldTraits<Font> {
  static constexpr std::string_view kind = "font";
};
template <>
struct FieldTraits<AudioClip> : AssetFieldTraits<AudioClip> {
  static constexpr std::string_view kind = "audio clip";
};
template <>
struct FieldTraits<Color> {
  static constexpr std::string_view kind = "colour";
  static constexpr bool reference = false;
  /// [r, g, b] or [r, g, b, a] (0 to 1), or "#rrggbb" / "#rrggbbaa".
  static void read(Color& out, const json::Value& v, const FieldReadContext& ctx);
  static void write(const Color& value, json::Writer out) {
    out.numbers({value.r, value.g, value.b, value.a});
  }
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
/// What an image without a sprite draws in its box.
enum class ImageShape { Rectangle, Triangle };

class Image : public Component {
 public:
  Sprite sprite;
  Vec3 size{100.0f, 100.0f, 0.0f};
  Color color;
  /// A rectangle, or a triangle filling the box and pointing along +x (toward -x when the
  /// object's world x scale is negative, as a mirrored arrowhead does).
  ImageShape shape = ImageShape::Rectangle;
  /// A press on the shown image stops here: buttons drawn under it do not get it (a screen's
  /// background shields the screens beneath). Off for decoration that presses pass through.
  bool blocks_presses = true;
  /// While shown, presses reach only the buttons of this object and its children, and the game
  /// does not see them as touches (a full-screen advert).
  bool modal = false;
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

template <>
struct FieldTraits<MethodBinding> {
  static constexpr std::string_view kind = "method binding";
  static constexpr bool reference = false;
  /// {"target": "path", "component": "Type", "method": "Name"} or null (nothing bound). The
  /// component type and its method must be registered; the target is looked up at each click.
  static void read(MethodBinding& out, const json::Value& v, const FieldReadContext& ctx);
  static void write(const MethodBinding& value, json::Writer out);
};

/// A button: a click calls the bound method. Clicking a hidden or inactive button does nothing.
class Button : public Component {
 public:
  MethodBinding onClick;
  Vec3 size{200.0f, 60.0f, 0.0f};
  /// Drawn greyed out, as an offer not available now. Presses still reach the bound method,
  /// which decides what they do; set by code, not saved.
  bool dimmed = false;
  /// Presses the button: calls the bound method when the button is active and enabled.
  /// Returns whether it fired.
  bool click();
  /// How many times it has fired, for components that answer a press after its handler ran.
  std::uint64_t clicks() const { return clicks_; }
  /// Shakes the button as drawn (not its position) for `seconds` of real time from now.
  void shake(float seconds);
  /// The real time the shake ends at, and how long it lasts in all (0: none yet).
  double shake_end() const { return shake_end_; }
  float shake_length() const { return shake_length_; }
  static void describe(SchemaBuilder<Button>& s);

 private:
  std::uint64_t clicks_ = 0;
  double shake_end_ = 0.0;
  float shake_length_ = 0.0f;
};

/// How an animator state shows: a colour for the object's shape, a blink, an overlay alpha.
struct AnimatorState {
  std::string name;
  Color color;
  float blink = 0.0f;  ///< blinks per second; 0 for steady
  float alpha = 1.0f;  ///< overlay opacity
  /// Opacity of a flash when the state begins (0 for none); it fades to `alpha` over `fade` seconds.
  float flash = 0.0f;
  float fade = 0.3f;
};

/// Plays named states. An unknown state name logs a warning and keeps the current state; an
/// animator with no `states` at all accepts any name (it only keeps it).
class Animator : public Component {
 public:
  std::vector<AnimatorState> states;
  std::string state;  ///< the current state's name (the initial state in a scene file)

  /// Makes `name` the current state; playing the current state again changes nothing.
  void play(std::string_view name);
  /// The current state, or null when `state` names none of `states`.
  const AnimatorState* current() const;
  /// Game time at which the current state began (blinks count from there).
  double state_started = 0.0;
  void on_create() override;
  static void describe(SchemaBuilder<Animator>& s);
};

/// Plays one clip. The backend plays it through the sound device (silently without one).
class AudioSource : public Component {
 public:
  AudioClip clip;
  bool loop = false;
  float volume = 1.0f;

  /// Starts the clip from its beginning; a source that is disabled or on an inactive object
  /// does not play.
  void play();
  void stop();
  /// Disabling the source (or hiding its object) stops it.
  void on_disable() override { stop(); }
  /// From play() until stop(), or until the backend reports that a one-shot clip has ended.
  bool is_playing() const { return playing_; }
  /// Plays started since the backend last looked (it clears this).
  int plays_requested = 0;
  /// The backend: the clip has played to its end.
  void mark_finished() { playing_ = false; }
  static void describe(SchemaBuilder<AudioSource>& s);

 private:
  bool playing_ = false;
};

enum class ShapeKind { Rectangle, Circle };

/// How the backend draws a shape: a plain fill, or one of the game's drawn objects (all made
/// of the shape's colour and size, moving with the world).
enum class ShapeLook { Plain, Ball, Block, Hazard, Coin, Token, Sky, Ground, Soil, Ceiling };

/// What a world object looks like: a rectangle or circle of a colour and size (world units).
class ShapeRenderer : public Component {
 public:
  ShapeKind shape = ShapeKind::Rectangle;
  ShapeLook look = ShapeLook::Plain;
  Color color;
  Vec3 size{1.0f, 1.0f, 0.0f};
  static void describe(SchemaBuilder<ShapeRenderer>& s);
};

/// The world camera: an orthographic view centred on its object's world position, `view_height`
/// world units tall (the width follows the canvas). The first active camera is used.
/// `canvas_size` is the interface canvas in canvas units (portrait 540 x 960 by default); the
/// window scales it to fit, keeping its aspect.
class Camera : public Component {
 public:
  float view_height = 12.0f;
  Color background{0.1f, 0.1f, 0.15f, 1.0f};
  Vec3 canvas_size{540.0f, 960.0f, 0.0f};
  static void describe(SchemaBuilder<Camera>& s);
};

template <>
struct EnumNames<ImageShape> {
  static constexpr std::pair<std::string_view, ImageShape> values[] = {
      {"Rectangle", ImageShape::Rectangle},
      {"Triangle", ImageShape::Triangle},
  };
};
template <>
struct EnumNames<SliderDirection> {
  static constexpr std::pair<std::string_view, SliderDirection> values[] = {
      {"LeftToRight", SliderDirection::LeftToRight},
      {"RightToLeft", SliderDirection::RightToLeft},
      {"BottomToTop", SliderDirection::BottomToTop},
      {"TopToBottom", SliderDirection::TopToBottom},
  };
};
template <>
struct EnumNames<ShapeKind> {
  static constexpr std::pair<std::string_view, ShapeKind> values[] = {
      {"Rectangle", ShapeKind::Rectangle},
      {"Circle", ShapeKind::Circle},
  };
};
template <>
struct EnumNames<ShapeLook> {
  static constexpr std::pair<std::string_view, ShapeLook> values[] = {
      {"Plain", ShapeLook::Plain},     {"Ball", ShapeLook::Ball},     {"Block", ShapeLook::Block},
      {"Hazard", ShapeLook::Hazard},   {"Coin", ShapeLook::Coin},     {"Token", ShapeLook::Token},
      {"Sky", ShapeLook::Sky},         {"Ground", ShapeLook::Ground}, {"Soil", ShapeLook::Soil},
      {"Ceiling", ShapeLook::Ceiling},
  };
};
template <>
struct RecordSchema<AnimatorState> {
  static void describe(RecordBuilder<AnimatorState>& r);
};

/// Registers every engine component (widgets, physics, shapes) with the TypeRegistry.
void register_engine_components();

}  // namespace skimlark
