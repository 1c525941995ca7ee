#pragma once

// Draws a scene into an SDL renderer: world shapes through the camera, then the interface
// widgets of active objects, text through SDL2_ttf.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/canvas.h"
#include "engine/object.h"
#include "engine/widgets.h"

namespace engine::backend {

class Painter {
 public:
  /// Borrows `renderer`; fonts come from `font_dir` (DejaVu Sans and its bold face).
  Painter(SDL_Renderer* renderer, std::string font_dir);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  /// Draws one frame of `scene`: the canvas letterboxed into `view` (window pixels).
  void draw(const Scene& scene, const Layout& layout, PixelRect view);

 private:
  struct TextEntry {
    std::string text;
    int pixel_size = 0;
    bool bold = false;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t seen = 0;
  };

  void fill_rect(const PixelRect& canvas_rect, Color color);
  void fill_circle(const PixelRect& canvas_rect, Color color);
  void draw_text(const Component& owner, const std::string& text, float font_size, bool bold, Color color,
                 float cx, float cy);
  TTF_Font* font(bool bold, int pixel_size);
  void purge_unseen();

  SDL_Renderer* renderer_;
  std::string font_dir_;
  PixelRect view_;
  float scale_ = 1.0f;
  std::uint64_t frame_ = 0;
  bool font_error_logged_ = false;
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
  // Rendered text per label, reused while its text, size and face stay the same.
  std::unordered_map<const Component*, TextEntry> texts_;
  std::vector<SDL_Vertex> vertices_;
};

}  // namespace engine::backend
