/*
 * Turns a scene into one list of coloured, textured triangles and sends it to the renderer, or
 * sends nothing when the list matches the last one drawn. draw() first sets the view, scale and
 * clocks that the other methods read, then collects background, world, hit flash and interface in
 * that order, since later triangles cover earlier ones. Rendered texts stay in the atlas between
 * frames, found by the address of their component, and are dropped after a frame that did not ask
 * for them. Screen fades, button shakes and flashes run on real time, the swelling of counts on
 * game time.
 */
#include "engine/backend/painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "engine/backend/text_runs.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scene.h"

namespace skimlark::backend {

namespace {

// A shown screen fades and slides in over this much real time.
constexpr double kScreenFade = 0.22;
constexpr float kScreenSlide = 28.0f;  // canvas pixels
// A hit's shake and white flash.
constexpr double kShake = 0.35, kHitFlash = 0.22;
// A label whose count has settled swells for this long.
constexpr double kPulse = 0.32;

Rgba rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// Whether `image` on `object` is a screen: it covers the canvas and holds other widgets.
bool is_screen(const Object& object, const Image& image, const Layout& layout) {
  const Vec3 size = image.size * world_scale(object);
  // One pixel of tolerance absorbs rounding, and fabs accepts mirrored objects. A full-canvas
  // image without children is no screen, so draw_interface can still treat it as an overlay.
  return std::fabs(size.x) >= layout.canvas_width - 1 && std::fabs(size.y) >= layout.canvas_height - 1 &&
         !object.children().empty();
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, Fonts fonts, bool one_call)
    : renderer_(renderer), fonts_(std::move(fonts)), atlas_(renderer) {
  particles_.reserve(256);
  SDL_RendererInfo info{};
  // SDL_GetRendererInfo returns 0 on success; if it fails, the renderer is treated like a hardware
  // one.
  software_ =
      !one_call && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Painter::~Painter() = default;

// Returns the component's text as a picture in the atlas, rendering it again only when text, size,
// face or atlas generation changed, or when the last try failed. Null means there is nothing to
// draw this frame. The pointer stays good until purge_unseen erases the entry.
Painter::TextEntry* Painter::prepare_text(const Component& owner, const std::string& text, float font_size,
                                          Face face) {
  // Leaves before the entry is marked as seen, so a label that became empty loses its picture and
  // its change history at the end of the frame.
  if (text.empty()) return nullptr;
  const int pixel_size = text_pixel_size(font_size, scale_);
  TextEntry& entry = texts_[&owner];
  entry.seen = frame_;
  // Example: a text first seen at 10.0 and changed at 10.2, 10.4 and 10.6 has recent_changes 3; a
  // frame at 10.8 finds it 0.2 s old and starts the swelling. A gap of a second or more sets the
  // count back to 0.
  if (entry.text != text) {
    // A count that changed often and then stopped has caught up: it swells once.
    entry.recent_changes = game_now_ - entry.changed_at < 1.0 ? entry.recent_changes + 1 : 0;
    entry.changed_at = game_now_;
  } else if (entry.recent_changes >= 3 && game_now_ - entry.changed_at > 0.15) {
    // Set back so that the same pause does not start the swelling again on the next frame.
    entry.recent_changes = 0;
    entry.pulse_at = game_now_;
  }
  // A place from an earlier atlas generation no longer holds this text, even if nothing about the
  // label changed.
  const bool placed = entry.ready && entry.generation == atlas_.generation();
  if (!placed || entry.text != text || entry.pixel_size != pixel_size || entry.face != face) {
    // Cleared before anything can fail: each early return below then leaves an entry that is tried
    // again next frame, although its text and size already match.
    entry.ready = false;
    entry.text = text;
    entry.pixel_size = pixel_size;
    entry.face = face;
    TTF_Font* f = fonts_.font(face, pixel_size);
    if (!f) return nullptr;
    // Rendered white once; the label's colour is applied as a modulation when drawn.
    SDL_Surface* surface = FontSet::render(f, text);
    if (!surface) return nullptr;
    // A count that changes every frame keeps its place while its text fits in it: the place is
    // made a little wider than the first text needs.
    if (entry.generation != atlas_.generation() || surface->w > entry.place.w || surface->h > entry.place.h) {
      // A first text of 60 by 24 pixels gets a place 60 + 12 + 4 = 76 wide, so later texts up to
      // 76 by 24 are uploaded over it without asking for new room.
      const std::optional<SDL_Rect> at = atlas_.place(surface->w + surface->h / 2 + 4, surface->h);
      if (!at) {
        // The atlas cannot be started over here, because triangles already collected this frame
        // point into it. The text is left out once and the next draw() clears the atlas.
        atlas_overflowed_ = true;
        SDL_FreeSurface(surface);
        return nullptr;
      }
      entry.place = *at;
      entry.generation = atlas_.generation();
    }
    entry.ready = atlas_.upload(entry.place, surface);
    // The size of the text itself, not of the wider place: draw_text centres by it and cuts its
    // texture coordinates to it.
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
  }
  return entry.ready ? &entry : nullptr;
}

void Painter::draw_text(const Component& owner, const std::string& text, float font_size, Face face,
                        Color color, float cx, float cy) {
  // A fully clear text is not prepared, so its picture is dropped at the end of the frame unless
  // draw_screen_panel measured it.
  if (color.a <= 0) return;
  TextEntry* entry = prepare_text(owner, text, font_size, face);
  if (!entry) return;
  float grow = 1.0f;
  // Half a sine wave: at t = 0.16, the middle of kPulse, the text is 1.22 times its size, and it
  // is back to normal at 0.32. A negative pulse_at means it has not swelled yet.
  if (const double t = game_now_ - entry->pulse_at; entry->pulse_at >= 0 && t < kPulse)
    grow = 1.0f + 0.22f * static_cast<float>(std::sin(t / kPulse * 3.14159));
  const float w = static_cast<float>(entry->width) * grow, h = static_cast<float>(entry->height) * grow;
  // On whole window pixels, so that the text is copied pixel for pixel: the software renderer
  // cuts a copy's position and width to whole pixels apart, so a copy placed between pixels can
  // come out a pixel narrower or shorter than its picture, a column or row of glyphs lost, and a
  // filtering renderer blurs it.
  SDL_FRect out{std::round(wx(cx) - w * 0.5f), std::round(wy(cy) - h * 0.5f), w, h};
  const SDL_FRect uv = atlas_.uv({entry->place.x, entry->place.y, entry->width, entry->height});
  const Rgba c{std::clamp(color.r, 0.0f, 1.0f), std::clamp(color.g, 0.0f, 1.0f),
               std::clamp(color.b, 0.0f, 1.0f), std::clamp(color.a, 0.0f, 1.0f)};
  // A soft drop shadow keeps text readable on any background.
  SDL_FRect shadow = out;
  // Rounded to whole pixels like the text, and at least one, so the shadow stays sharp and does
  // not vanish at small scales: at scale 0.5 the offset is 1 by 1, at scale 2 it is 3 by 4.
  shadow.x += std::max(1.0f, std::round(1.5f * scale_));
  shadow.y += std::max(1.0f, std::round(2.0f * scale_));
  mesh_.image(shadow, uv, Rgba{0, 0, 0, c.a * 0.45f});
  mesh_.image(out, uv, c);
}

// Must run after everything that prepares text in the frame, since an entry not yet marked with
// this frame's number is erased.
void Painter::purge_unseen() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second.seen == frame_) {
      ++it;
      continue;
    }
    it = texts_.erase(it);
  }
}

// Whether `object` and its parents below `root` are shown on their own account.
static bool shown_below(const Object* object, const Object* root) {
  // Looks at each object's own flag because everything under a hidden screen is inactive in the
  // hierarchy. `root` itself is not tested.
  for (const Object* o = object; o && o != root; o = o->parent())
    if (!o->active_self()) return false;
  return true;
}

// The nearest screen at or above the object decides, and outer ones are not asked. Halfway through
// the 0.22 s, at 0.11 s, both a screen coming in and one going out give 0.5.
float Painter::screen_fade(const Object& object, bool& ghost) const {
  ghost = !object.active_in_hierarchy();
  for (const Object* o = &object; o; o = o->parent()) {
    auto s =
        std::find_if(screens_.begin(), screens_.end(), [&](const ScreenFade& f) { return f.ref.get() == o; });
    if (s == screens_.end()) continue;
    const double t = std::clamp((real_now_ - s->changed_at) / kScreenFade, 0.0, 1.0);
    // An object that is itself hidden inside a shown screen is not a leftover of a fade, so it
    // gets 0 and disappears at once.
    if (s->shown) return ghost ? 0.0f : static_cast<float>(t);
    // A screen just hidden fades out with what it showed.
    const bool above_shown = !o->parent() || o->parent()->active_in_hierarchy();
    // Fades out only what was visible: the screen must have been hidden itself, not through a
    // parent, and the object must not be switched off below it.
    return ghost && above_shown && shown_below(&object, o) ? static_cast<float>(1.0 - t) : 0.0f;
  }
  return ghost ? 0.0f : 1.0f;
}

float Painter::shake_offset(const Button& button) const {
  const double left = button.shake_end() - real_now_;
  // The length check also guards the division below.
  if (left <= 0 || button.shake_length() <= 0) return 0.0f;
  // t falls from 1 to 0, and (1 - t) times the length is the time since the start, so the swing
  // begins at 0 without a jump. With length 0.4 and 0.2 s left, t is 0.5 and the offset about 2.6
  // canvas pixels.
  const float t = static_cast<float>(left) / button.shake_length();
  // Seven swings a second, dying away: the canvas pixels of the offset.
  return 9.0f * t * std::sin((1.0f - t) * button.shake_length() * 7.0f * 2.0f * std::numbers::pi_v<float>);
}

void Painter::draw_button(const PixelRect& r, Color color, bool pressed) {
  const Rgba base = rgba(color);
  const float radius = std::min(r.h * 0.5f, 22.0f * scale_), lip = 5.0f * scale_;
  // Pressed, the face sinks 0.8 * 5 = 4 canvas pixels, leaving 1 of the lip in sight.
  // draw_interface lowers captions by the same 4, so change both together.
  const float sink = pressed ? lip * 0.8f : 0.0f;
  mesh_.shadow(r.x, r.y + lip + (pressed ? 1 : 4) * scale_, r.w, r.h, radius, (pressed ? 6 : 14) * scale_,
               Rgba{0, 0, 0, pressed ? 0.25f : 0.35f});
  // The darker body goes under the face, shifted down by the lip, so the button reaches 5 canvas
  // pixels below its rectangle. The light band on the upper part comes last.
  mesh_.rounded_rect(r.x, r.y + lip, r.w, r.h, radius, base.shade(-0.4f), base.shade(-0.5f));
  const Rgba face = pressed ? base.shade(-0.25f) : base;
  mesh_.rounded_rect(r.x, r.y + sink, r.w, r.h, radius, face.shade(0.16f), face.shade(-0.1f));
  mesh_.rounded_rect(r.x + 4 * scale_, r.y + sink + 3 * scale_, r.w - 8 * scale_, r.h * 0.42f, radius * 0.8f,
                     Rgba{1, 1, 1, pressed ? 0.08f : 0.2f}, Rgba{1, 1, 1, 0.02f});
}

void Painter::draw_slider(const Slider& slider, const PixelRect& r) {
  const float radius = std::min(r.w, r.h) * 0.5f;
  mesh_.rounded_rect(r.x, r.y, r.w, r.h, radius, Rgba{0.12f, 0.12f, 0.16f, 0.9f},
                     Rgba{0.22f, 0.22f, 0.28f, 0.9f});
  const float v = std::clamp(slider.value, 0.0f, 1.0f);
  // Starts as the whole track, so each case changes only what differs. With y growing downwards,
  // TopToBottom needs no shift.
  PixelRect fill = r;
  switch (slider.direction) {
    case SliderDirection::LeftToRight:
      fill.w = r.w * v;
      break;
    case SliderDirection::RightToLeft:
      fill.w = r.w * v;
      // Keeps the right end fixed: a track at x 100, 200 wide, with value 0.25 is filled 50 wide
      // from x 250.
      fill.x = r.x + r.w - fill.w;
      break;
    case SliderDirection::BottomToTop:
      fill.h = r.h * v;
      fill.y = r.y + r.h - fill.h;
      break;
    case SliderDirection::TopToBottom:
      fill.h = r.h * v;
      break;
  }
  mesh_.rounded_rect(fill.x, fill.y, fill.w, fill.h, radius, Rgba{0.5f, 0.9f, 0.6f, 1},
                     Rgba{0.3f, 0.7f, 0.45f, 1});
}

// Fills the backdrop, then measures the visible widgets below the screen to fit a card around
// them. It uses their resting positions, so the card does not follow the slide of the widgets.
void Painter::draw_screen_panel(const Object& screen, const Image& image, const PixelRect& r,
                                const Layout& layout) {
  const Rgba base = rgba(image.color);
  if (base.a <= 0) return;
  mesh_.rounded_rect(r.x, r.y, r.w, r.h, 0, base.shade(-0.15f), base.shade(0.04f), 0);
  // A card around what the screen shows.
  float top = layout.canvas_height, bottom = 0;
  std::vector<const Object*> pending(screen.children().begin(), screen.children().end());
  while (!pending.empty()) {
    const Object* o = pending.back();
    pending.pop_back();
    // Skips the children too, as they are pushed only further down. Own flags are used so that the
    // card keeps its size while the screen fades out.
    if (!shown_below(o, &screen)) continue;
    float cx, cy;
    layout.ui_to_canvas(o->world_position(), cx, cy);
    float half = 0;
    if (const auto* button = o->get_component<Button>(); button && button->enabled())
      half = button->size.y * 0.5f;
    else if (const auto* image = o->get_component<Image>(); image && image->enabled())
      half = image->size.y * 0.5f;
    half *= std::fabs(world_scale(*o).y);
    if (const auto* label = o->get_component<Label>(); label && label->enabled()) {
      // Same text, size and face as draw_interface uses for this label; otherwise the two would
      // replace each other's picture in the shared entry every frame.
      const Face face = fonts_.face_for(label->text, label->font_size, false);
      if (TextEntry* e =
              prepare_text(*label, label->text, label->font_size * std::fabs(world_scale(*o).y), face))
        half = std::max(half, static_cast<float>(e->height) / scale_ * 0.5f);
    }
    if (half > 0) {
      top = std::min(top, cy - half);
      bottom = std::max(bottom, cy + half);
    }
    pending.insert(pending.end(), o->children().begin(), o->children().end());
  }
  if (bottom <= top) return;
  const float margin = 22.0f, pad = 34.0f;
  // With top 200 and bottom 500 the card starts at 166 and is 300 + 68 + 6 = 374 high, which
  // leaves 34 canvas pixels above the widgets and 40 below.
  const PixelRect card =
      to_window({margin, top - pad, layout.canvas_width - 2 * margin, bottom - top + 2 * pad + 6});
  const float radius = 28.0f * scale_;
  mesh_.shadow(card.x, card.y + 10 * scale_, card.w, card.h, radius, 36 * scale_,
               Rgba{0, 0, 0, 0.5f * base.a});
  const Rgba face = base.shade(0.1f).with_alpha(std::min(1.0f, base.a + 0.04f));
  mesh_.rounded_rect(card.x, card.y, card.w, card.h, radius, face.shade(0.06f), face.shade(-0.04f));
  mesh_.rounded_rect(card.x + 2 * scale_, card.y + 2 * scale_, card.w - 4 * scale_, 40 * scale_, radius,
                     Rgba{1, 1, 1, 0.06f * base.a}, Rgba{1, 1, 1, 0});
}

void Painter::draw_overlay(const Object& object, const PixelRect& r, Color color) {
  // A full-canvas image with an animator is an overlay: its states' flashes fade out.
  const auto* animator = object.get_component<Animator>();
  float alpha = color.a;
  if (animator && animator->is_active_and_enabled()) {
    // A flash starts on entering a state, not on each frame spent in it. A state without a flash
    // lets an earlier one go on fading.
    if (animator->state != overlay_state_) {
      overlay_state_ = animator->state;
      if (const AnimatorState* state = animator->current(); state && state->flash > 0) {
        overlay_flash_ = state->flash;
        // The lower limit keeps the division below from dividing by zero.
        overlay_fade_ = std::max(state->fade, 0.01f);
        overlay_flash_at_ = real_now_;
      }
    }
    const double t = real_now_ - overlay_flash_at_;
    const float flash = overlay_flash_ * static_cast<float>(std::max(0.0, 1.0 - t / overlay_fade_));
    // The stronger of the two wins: a flash of 0.6 fading over 0.3 s is 0.4 after 0.1 s, and shows
    // only where the colour's own opacity is less.
    alpha = std::max(alpha, flash);
  }
  if (alpha <= 0) return;
  const Rgba c = rgba(color).with_alpha(alpha);
  // Stronger at the edges, like light bleeding in.
  const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
  mesh_.convex({{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}, {cx, cy},
               c.with_alpha(alpha * 0.55f), c, 0);
}

// Takes two passes, because screen_fade looks up ancestors in screens_, and a screen may come
// later in the scene's list than the widgets it holds.
void Painter::draw_interface(const Scene& scene, const Layout& layout, const Button* pressed) {
  // Screens: note when each is shown, for its fade.
  for (const Object* object : scene.objects()) {
    const auto* image = object->get_component<Image>();
    if (!image || !is_screen(*object, *image, layout)) continue;
    auto it = std::find_if(screens_.begin(), screens_.end(),
                           [&](const ScreenFade& s) { return s.ref.get() == object; });
    if (it == screens_.end()) {
      // A change time far in the past makes a screen met for the first time appear at full
      // strength instead of fading in.
      screens_.push_back({ObjectRef(object), object->active_in_hierarchy(), -10.0});
      continue;
    }
    const bool shown = object->active_in_hierarchy() && image->is_active_and_enabled();
    if (shown != it->shown) {
      it->shown = shown;
      it->changed_at = real_now_;
    }
  }
  std::erase_if(screens_, [](const ScreenFade& s) { return !s.ref; });

  for (const Object* object : scene.objects()) {
    bool ghost = false;
    const float fade = screen_fade(*object, ghost);
    // An inactive object gets past this only while the screen above it is fading out.
    if (fade <= 0 && (ghost || !object->active_in_hierarchy())) continue;
    // What a screen that is fading out showed is drawn by its components' own flags.
    auto usable = [ghost](const Component* c) {
      return c && (ghost ? c->enabled() : c->is_active_and_enabled());
    };
    // Squared, so the movement slows as it arrives: 28 canvas pixels at fade 0, 7 at 0.5 and none
    // at 1.
    const float slide = (1.0f - fade) * (1.0f - fade) * kScreenSlide;
    Vec3 position = object->world_position();
    position.y -= slide;
    const Vec3 scale = world_scale(*object);
    const auto* button = object->get_component<Button>();
    // A button and its captions shake together, and are greyed out together.
    const Button* owner = nullptr;
    // Begins at the object itself, so a button finds itself and a caption finds the nearest button
    // above it.
    for (const Object* o = object; o && !owner; o = o->parent()) owner = o->get_component<Button>();
    position.x += owner ? shake_offset(*owner) : 0.0f;
    if (const auto* image = object->get_component<Image>(); usable(image)) {
      bool visible = true;
      Color color = animated(*object, image->color, game_now_, visible);
      color.a *= fade;
      const PixelRect r = to_window(layout.ui_rect(position, image->size * scale));
      // The order of the cases matters: a screen may also have an animator, and an overlay must be
      // reached even when its colour is clear, because a flash can still make it visible.
      if (is_screen(*object, *image, layout)) {
        // A copy, since the scene must not be changed.
        Image faded = *image;
        faded.color.a *= fade;
        draw_screen_panel(*object, faded, r, layout);
      } else if (object->get_component<Animator>() && image->size.x * scale.x >= layout.canvas_width - 1) {
        draw_overlay(*object, r, color);
      } else if (visible && usable(button)) {
        // Grey replaces the colour but keeps its opacity, so a dimmed button still fades with its
        // screen.
        if (button->dimmed) color = {0.42f, 0.44f, 0.5f, color.a};
        draw_button(r, color, button == pressed && !button->dimmed);
      } else if (visible && color.a > 0 && image->shape == ImageShape::Triangle) {
        // A negative x scale swaps base and tip, so the triangle points left. Its fan starts from
        // the centroid: base 10 and tip 40 give 20, mirrored 30.
        const float base = scale.x < 0 ? r.x + r.w : r.x, tip = scale.x < 0 ? r.x : r.x + r.w;
        const Rgba c = rgba(color);
        mesh_.convex({{base, r.y}, {tip, r.y + r.h * 0.5f}, {base, r.y + r.h}},
                     {(2 * base + tip) / 3, r.y + r.h * 0.5f}, c, c);
      } else if (visible && color.a > 0) {
        mesh_.rounded_rect(r.x, r.y, r.w, r.h, std::min(r.h * 0.5f, 14.0f * scale_), rgba(color).shade(0.08f),
                           rgba(color).shade(-0.08f));
      }
    }
    if (const auto* slider = object->get_component<Slider>(); usable(slider))
      draw_slider(*slider, to_window(layout.ui_rect(position, slider->size * scale)));
    const auto* label = object->get_component<Label>();
    const auto* rich = object->get_component<RichLabel>();
    const bool has_label = usable(label);
    const bool has_rich = usable(rich);
    if (!has_label && !has_rich) continue;
    float cx, cy;
    layout.ui_to_canvas(position, cx, cy);
    // A caption on a pressed button sinks with it.
    for (const Object* o = object; o && pressed; o = o->parent())
      if (o->get_component<Button>() == pressed) cy += 4.0f;
    const float dim = owner && owner->dimmed ? 0.55f : 1.0f;
    if (has_label) {
      Color c = label->color;
      c.a *= fade * dim;
      draw_text(*label, label->text, label->font_size * std::fabs(scale.y),
                fonts_.face_for(label->text, label->font_size, false), c, cx, cy);
    }
    if (has_rich) {
      Color c = rich->color;
      c.a *= fade * dim;
      draw_text(*rich, rich->text, rich->font_size * std::fabs(scale.y),
                fonts_.face_for(rich->text, rich->font_size, rich->font.name == "Bold"), c, cx, cy);
    }
  }
}

// Only draws; presenting the result is left to the caller, who can skip it when this returns
// false.
bool Painter::draw(const Scene& scene, const Layout& layout, PixelRect view, const Button* pressed,
                   bool always) {
  ++frame_;
  draw_calls_ = 0;
  // Started over before it is full, so that a frame's new pictures nearly always find room.
  if (atlas_overflowed_ || atlas_.used() > 0.75f) {
    atlas_.clear();
    atlas_overflowed_ = false;
  }
  mesh_.set_white(atlas_.white());
  view_ = view;
  scale_ = view.w / layout.canvas_width;
  const Time& time = scene.time();
  // Must come before game_now_ is overwritten. A game clock that was set back gives 0, not a
  // negative step.
  game_delta_ = static_cast<float>(std::max(0.0, time.game - game_now_));
  game_now_ = time.game;
  real_now_ = time.real;

  // The canvas background (the camera's) inside letterbox bars.
  Color background{0.1f, 0.1f, 0.15f, 1.0f};
  // If several cameras are enabled, the last one visited gives the background.
  scene.for_each_component([&](Component& c) {
    if (auto* camera = dynamic_cast<Camera*>(&c); camera && camera->is_active_and_enabled())
      background = camera->background;
  });

  // A hit shakes the world for a moment.
  const double since_hit = real_now_ - hit_at_;
  if (since_hit < kShake) {
    // Dies away linearly: at scale 1 and strength 1 it is 9 pixels at the hit and 4.5 after 0.175
    // s. The different rates for x and y keep the motion off a straight line.
    const float amount = 9.0f * scale_ * hit_strength_ * static_cast<float>(1.0 - since_hit / kShake);
    shake_x_ = amount * static_cast<float>(std::sin(since_hit * 95.0));
    shake_y_ = amount * static_cast<float>(std::cos(since_hit * 71.0));
  }
  const Rgba bg = rgba(background);
  mesh_.rounded_rect(view.x - 12, view.y - 12, view.w + 24, view.h + 24, 0, bg, bg, 0);
  draw_world(scene, layout);
  // wx() and wy() add the shake for the interface as well, so it is cleared here to keep the
  // widgets still.
  shake_x_ = shake_y_ = 0;
  if (since_hit < kHitFlash)
    mesh_.rounded_rect(view.x, view.y, view.w, view.h, 0,
                       Rgba{1, 1, 1, 0.4f * static_cast<float>(1.0 - since_hit / kHitFlash)},
                       Rgba{1, 0.85f, 0.85f, 0.3f * static_cast<float>(1.0 - since_hit / kHitFlash)}, 0);

  draw_interface(scene, layout, pressed);
  purge_unseen();
  purge_sprites();

  // Nothing moved, no picture changed: what is on the screen is this frame already.
  const std::vector<SDL_Vertex>& vertices = mesh_.vertices();
  // The atlas counter is needed because a text can be redrawn in its old place at the same size,
  // leaving all vertices equal. The sizes are compared before memcmp, which would otherwise read
  // past the shorter list.
  const bool same =
      !always && atlas_.writes() == last_atlas_writes_ && view.x == last_view_.x && view.y == last_view_.y &&
      view.w == last_view_.w && view.h == last_view_.h && vertices.size() == last_vertices_.size() &&
      std::memcmp(vertices.data(), last_vertices_.data(), vertices.size() * sizeof(SDL_Vertex)) == 0;
  if (same) {
    // flush() would have emptied the mesh; without this the next frame would be added to this one.
    mesh_.clear();
    return false;
  }
  // Copied before flush(), which empties the mesh that `vertices` refers to.
  last_vertices_.assign(vertices.begin(), vertices.end());
  last_atlas_writes_ = atlas_.writes();
  last_view_ = view;

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect clip{static_cast<int>(view.x), static_cast<int>(view.y), static_cast<int>(view.w),
                static_cast<int>(view.h)};
  // Cuts off the background's 12-pixel overhang and whatever the shake pushes out of the view,
  // keeping the letterbox bars black.
  SDL_RenderSetClipRect(renderer_, &clip);
  draw_calls_ += mesh_.flush(renderer_, atlas_.texture(), software_);
  SDL_RenderSetClipRect(renderer_, nullptr);
  return true;
}

}  // namespace skimlark::backend
