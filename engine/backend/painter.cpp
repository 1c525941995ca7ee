#include "engine/backend/painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scene.h"

namespace engine::backend {

namespace {

constexpr int kCircleSegments = 40;

SDL_Color to_sdl(Color c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// The colour an object's animator gives it now (its current state's colour and opacity), and
// whether a blinking state is in its visible half.
Color animated(const Object& object, Color base, double now, bool& visible) {
  visible = true;
  const auto* animator = object.get_component<Animator>();
  if (!animator || !animator->is_active_and_enabled()) return base;
  const AnimatorState* state = animator->current();
  if (!state) return base;
  Color c = state->color;
  c.a *= state->alpha;
  if (state->blink > 0) {
    double phase = (now - animator->state_started) * state->blink;
    visible = phase - std::floor(phase) < 0.5;
  }
  return c;
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, std::string font_dir)
    : renderer_(renderer), font_dir_(std::move(font_dir)) {
  vertices_.reserve(kCircleSegments * 3);
}

Painter::~Painter() {
  for (auto& [component, entry] : texts_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

TTF_Font* Painter::font(bool bold, int pixel_size) {
  auto key = std::make_pair(bold, pixel_size);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::string path = font_dir_ + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
  TTF_Font* f = TTF_OpenFont(path.c_str(), pixel_size);
  if (!f && !font_error_logged_) {
    default_logger().error("cannot open the font '" + path + "' (" + TTF_GetError() +
                           "); texts are not drawn. Install fonts-dejavu-core.");
    font_error_logged_ = true;
  }
  if (f) TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);  // lines of a label centred on it
  fonts_.emplace(key, f);
  return f;
}

void Painter::fill_rect(const PixelRect& r, Color color) {
  if (color.a <= 0) return;
  SDL_Color c = to_sdl(color);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_FRect out{view_.x + r.x * scale_, view_.y + r.y * scale_, r.w * scale_, r.h * scale_};
  SDL_RenderFillRectF(renderer_, &out);
}

void Painter::fill_circle(const PixelRect& r, Color color) {
  if (color.a <= 0) return;
  SDL_Color c = to_sdl(color);
  float cx = view_.x + (r.x + r.w * 0.5f) * scale_, cy = view_.y + (r.y + r.h * 0.5f) * scale_;
  float rx = r.w * 0.5f * scale_, ry = r.h * 0.5f * scale_;
  vertices_.clear();
  for (int i = 0; i < kCircleSegments; ++i) {
    float a0 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kCircleSegments;
    float a1 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i + 1) / kCircleSegments;
    vertices_.push_back(SDL_Vertex{{cx, cy}, c, {0, 0}});
    vertices_.push_back(SDL_Vertex{{cx + rx * std::cos(a0), cy + ry * std::sin(a0)}, c, {0, 0}});
    vertices_.push_back(SDL_Vertex{{cx + rx * std::cos(a1), cy + ry * std::sin(a1)}, c, {0, 0}});
  }
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
}

void Painter::draw_text(const Component& owner, const std::string& text, float font_size, bool bold,
                        Color color, float cx, float cy) {
  if (text.empty() || color.a <= 0) return;
  int pixel_size = std::clamp(static_cast<int>(std::lround(font_size * scale_)), 4, 400);
  TextEntry& entry = texts_[&owner];
  entry.seen = frame_;
  if (!entry.texture || entry.text != text || entry.pixel_size != pixel_size || entry.bold != bold) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
    entry.text = text;
    entry.pixel_size = pixel_size;
    entry.bold = bold;
    TTF_Font* f = font(bold, pixel_size);
    if (!f) return;
    // Rendered white once; the label's colour is applied as a modulation when drawn.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!surface) return;
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
    if (!entry.texture) return;
  }
  SDL_Color c = to_sdl(color);
  SDL_SetTextureColorMod(entry.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(entry.texture, c.a);
  SDL_FRect out{view_.x + cx * scale_ - static_cast<float>(entry.width) * 0.5f,
                view_.y + cy * scale_ - static_cast<float>(entry.height) * 0.5f,
                static_cast<float>(entry.width), static_cast<float>(entry.height)};
  SDL_RenderCopyF(renderer_, entry.texture, nullptr, &out);
}

void Painter::purge_unseen() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second.seen == frame_) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = texts_.erase(it);
  }
}

void Painter::draw(const Scene& scene, const Layout& layout, PixelRect view) {
  ++frame_;
  view_ = view;
  scale_ = view.w / layout.canvas_width;
  const double now = scene.time().game;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  // Letterbox bars, then the canvas background (the camera's).
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  Color background{0.1f, 0.1f, 0.15f, 1.0f};
  scene.for_each_component([&](Component& c) {
    if (auto* camera = dynamic_cast<Camera*>(&c); camera && camera->is_active_and_enabled())
      background = camera->background;
  });
  fill_rect({0, 0, layout.canvas_width, layout.canvas_height}, background);
  SDL_Rect clip{static_cast<int>(view.x), static_cast<int>(view.y), static_cast<int>(view.w),
                static_cast<int>(view.h)};
  SDL_RenderSetClipRect(renderer_, &clip);

  for (const Object* object : scene.objects()) {
    if (!object->active_in_hierarchy()) continue;
    const auto* shape = object->get_component<ShapeRenderer>();
    if (!shape || !shape->is_active_and_enabled()) continue;
    bool visible = true;
    Color color = animated(*object, shape->color, now, visible);
    if (!visible) continue;
    PixelRect r = layout.world_rect(object->world_position(), shape->size * world_scale(*object));
    if (shape->shape == ShapeKind::Circle)
      fill_circle(r, color);
    else
      fill_rect(r, color);
  }

  for (const Object* object : scene.objects()) {
    if (!object->active_in_hierarchy()) continue;
    const Vec3 position = object->world_position();
    const Vec3 scale = world_scale(*object);
    if (const auto* image = object->get_component<Image>(); image && image->is_active_and_enabled()) {
      bool visible = true;
      Color color = animated(*object, image->color, now, visible);
      if (visible) fill_rect(layout.ui_rect(position, image->size * scale), color);
    }
    if (const auto* slider = object->get_component<Slider>(); slider && slider->is_active_and_enabled()) {
      PixelRect r = layout.ui_rect(position, slider->size * scale);
      fill_rect(r, Color{0.2f, 0.2f, 0.25f, 0.9f});
      float v = std::clamp(slider->value, 0.0f, 1.0f);
      PixelRect fill = r;
      switch (slider->direction) {
        case SliderDirection::LeftToRight:
          fill.w = r.w * v;
          break;
        case SliderDirection::RightToLeft:
          fill.w = r.w * v;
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
      fill_rect(fill, Color{0.4f, 0.8f, 0.5f, 1.0f});
    }
    float cx, cy;
    layout.ui_to_canvas(position, cx, cy);
    if (const auto* label = object->get_component<Label>(); label && label->is_active_and_enabled())
      draw_text(*label, label->text, label->font_size * std::fabs(scale.y), false, label->color, cx, cy);
    if (const auto* rich = object->get_component<RichLabel>(); rich && rich->is_active_and_enabled())
      draw_text(*rich, rich->text, rich->font_size * std::fabs(scale.y), rich->font.name == "Bold",
                rich->color, cx, cy);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  purge_unseen();
}

}  // namespace engine::backend
