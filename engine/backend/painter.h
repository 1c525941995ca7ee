#pragma once

// Draws a scene into an SDL renderer: world shapes through the camera in their looks (a shaded
// ball, patterned walls, spinning coins, a sky with two parallax layers, the ground), then the
// interface widgets of active objects (rounded buttons and panels with soft shadows), text
// through SDL2_ttf. It also draws what only the eye needs: pickup sparks, the shake and flash of
// a hit, screen fades. It reads the scene and never changes it.
//
// A frame is collected as one list of triangles over one texture (the atlas: the texts and the
// looks drawn once) and drawn in one call; a frame that would come out the same as the last is
// not drawn at all.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/backend/atlas.h"
#include "engine/backend/font_set.h"
#include "engine/backend/mesh.h"
#include "engine/canvas.h"
#include "engine/object.h"
#include "engine/widgets.h"

namespace skimlark::backend {

class Painter {
 public:
  /// Borrows `renderer`. On the software renderer a frame's plain rectangles and shapes are
  /// drawn apart from its pictures, which it draws several times faster, unless `one_call`: then
  /// a frame is drawn as on any other renderer (the calls a GPU would take, for tests).
  Painter(SDL_Renderer* renderer, Fonts fonts, bool one_call = false);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  /// Draws one frame of `scene`: the canvas letterboxed into `view` (window pixels). `pressed`
  /// is the button a finger is on now, drawn pressed (null for none). Returns false, having drawn
  /// nothing, when the frame would look exactly as the last one drawn, unless `always`.
  bool draw(const Scene& scene, const Layout& layout, PixelRect view, const Button* pressed = nullptr,
            bool always = false);
  /// The draw calls the last frame made (its own, and drawing new pictures into the atlas).
  int draw_calls() const { return draw_calls_; }

 private:
  using Face = FontSet::Face;
  struct TextEntry {
    std::string text;
    int pixel_size = 0;
    Face face = Face::Body;
    SDL_Rect place{};                  // in the atlas, of this generation of it
    std::uint64_t generation = ~0ull;  // none yet
    bool ready = false;
    int width = 0, height = 0;
    std::uint64_t seen = 0;
    double changed_at = -1.0;  // game time of the last change of text
    int recent_changes = 0;    // changes less than a second apart, in a row
    double pulse_at = -1.0;    // game time the text settled after counting
  };
  // A world object followed from frame to frame: how the world scrolls, where a pickup was.
  struct Tracked {
    ObjectRef ref;
    Vec3 position;
    ShapeLook look = ShapeLook::Plain;
    Color color;
  };
  struct Particle {
    float x, y, vx, vy;  // world units, units per second
    float age, life;     // seconds
    float size;          // world units
    Rgba color;
  };
  // A screen's fade: when it was last shown or hidden.
  struct ScreenFade {
    ObjectRef ref;
    bool shown = false;
    double changed_at = -10.0;  // real time
  };

  // The colour an object's animator gives it now (its current state's colour and opacity), and
  // whether a blinking state is in its visible half.
  static Color animated(const Object& object, Color base, double now, bool& visible);

  // A world look drawn once into a texture and copied from then on: walls, coins (a picture per
  // step of their turn), tokens, sparks. Keyed by everything the picture depends on.
  struct SpriteKey {
    ShapeLook look;
    std::uint32_t color;
    int w, h, frame;
    friend auto operator<=>(const SpriteKey&, const SpriteKey&) = default;
  };
  struct Sprite {
    SDL_Rect place{};  // in the atlas
    std::uint64_t generation = 0;
    float pad = 0;  // pixels around the shape's rectangle (shadows, teeth, glow)
    std::uint64_t seen = 0;
  };
  const Sprite* sprite(ShapeLook look, Color color, int w, int h, int frame, float ppu);
  void draw_sprite(ShapeLook look, const PixelRect& r, Color color, float ppu, int frame, float grow = 1.0f);
  void draw_look(ShapeLook look, const PixelRect& r, Color color, float ppu, int frame);
  void purge_sprites();
  // A soft round dot of `radius` window pixels from the sprite `dot`.
  void draw_dot(const Sprite& dot, float cx, float cy, float radius, Rgba tint);

  // World (painter_world.cpp).
  void draw_world(const Scene& scene, const Layout& layout);
  void draw_shape(const Object& object, const ShapeRenderer& shape, const Layout& layout, Color color,
                  bool blink_on);
  void draw_sky(const PixelRect& r, Color color, float ppu);
  void draw_ground(const PixelRect& r, Color color, float ppu, bool grass);
  void draw_ceiling(const PixelRect& r, Color color, float ppu);
  void draw_ball(const PixelRect& r, Color color, bool hurt, bool blink_on);
  void draw_block(const PixelRect& r, Color color, float ppu);
  void draw_hazard(const PixelRect& r, Color color, float ppu);
  void draw_coin(const PixelRect& r, Color color, float phase);
  void draw_token(const PixelRect& r, Color color);
  void follow_world(const Scene& scene);
  void burst(Vec3 at, Color color);
  void draw_particles(const Layout& layout);

  // Interface (painter.cpp).
  void draw_interface(const Scene& scene, const Layout& layout, const Button* pressed);
  void draw_screen_panel(const Object& screen, const Image& image, const PixelRect& r, const Layout& layout);
  void draw_button(const PixelRect& r, Color color, bool pressed);
  // How far (canvas pixels) a shaking button is drawn off its place now.
  float shake_offset(const Button& button) const;
  void draw_slider(const Slider& slider, const PixelRect& r);
  void draw_overlay(const Object& object, const PixelRect& r, Color color);
  TextEntry* prepare_text(const Component& owner, const std::string& text, float font_size, Face face);
  void draw_text(const Component& owner, const std::string& text, float font_size, Face face, Color color,
                 float cx, float cy);
  void purge_unseen();
  // How far the screen above `object` has faded in (or, for a screen just hidden, how much of it
  // is left: then `ghost` is set and the object is drawn although hidden); 1 for no screen.
  float screen_fade(const Object& object, bool& ghost) const;

  // Canvas pixels to window pixels.
  float wx(float canvas_x) const { return view_.x + canvas_x * scale_ + shake_x_; }
  float wy(float canvas_y) const { return view_.y + canvas_y * scale_ + shake_y_; }
  PixelRect to_window(const PixelRect& r) const { return {wx(r.x), wy(r.y), r.w * scale_, r.h * scale_}; }
  float random01();

  SDL_Renderer* renderer_;
  FontSet fonts_;
  Atlas atlas_;
  bool atlas_overflowed_ = false;  // something found no room: start the atlas over next frame
  Mesh mesh_;
  Mesh picture_mesh_;  // a look being drawn into the atlas, beside the frame's own triangles
  // The last frame drawn, to tell one that would look the same.
  std::vector<SDL_Vertex> last_vertices_;
  std::uint64_t last_atlas_writes_ = ~0ull;
  PixelRect last_view_{};
  int draw_calls_ = 0;
  bool software_ = false;  // the software renderer: shapes drawn apart from pictures
  PixelRect view_;
  float scale_ = 1.0f;
  std::uint64_t frame_ = 0;
  double game_now_ = 0, real_now_ = 0;
  float game_delta_ = 0;
  // Rendered text per label, reused while its text, size and face stay the same.
  std::unordered_map<const Component*, TextEntry> texts_;

  // What the world did since the last frame.
  std::unordered_map<const Object*, Tracked> tracked_, tracked_next_;
  float scroll_ = 0;        // world units the field has scrolled
  float scroll_speed_ = 0;  // units per second, smoothed
  Vec3 ball_position_;
  bool have_ball_ = false;
  ObjectRef ball_;  // the ball whose state changes are followed
  std::string ball_state_, overlay_state_;
  std::vector<Particle> particles_;
  // The shake and white flash of a hit, fading from their start.
  double hit_at_ = -10.0;
  float hit_strength_ = 0;
  float shake_x_ = 0, shake_y_ = 0;
  // The overlay's current flash, fading over its state's fade.
  float overlay_flash_ = 0;
  float overlay_fade_ = 0.3f;
  double overlay_flash_at_ = -10.0;
  std::vector<ScreenFade> screens_;
  std::map<SpriteKey, Sprite> sprites_;
  std::uint32_t random_state_ = 0x9e3779b9u;  // the painter's own: the game's random draws stay untouched
};

}  // namespace skimlark::backend
