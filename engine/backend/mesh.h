#pragma once

// Anti-aliased filled shapes as coloured triangles for SDL's geometry API. Each shape is a fan
// from an inner point to its outline, with a one-pixel ring around it that fades to clear, so
// edges are smooth on every renderer, the software one of screenshots included. Colours are
// given per vertex, which gives gradients and shading for free. Large areas (skies, soil,
// screen cards) are filled as rows of plain rectangles instead. Pictures (texts, looks drawn
// once) are rectangles of one shared texture, and shapes take their colour from a white pixel of
// it, so that everything collected, in order, is drawn by flush() in one call; everything is in
// window pixels.

#include <SDL.h>

#include <vector>

namespace skimlark::backend {

struct Point {
  float x = 0, y = 0;
};

/// A straight-alpha RGBA colour, components 0 to 1.
struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
  Rgba with_alpha(float alpha) const { return {r, g, b, alpha}; }
  /// Mixed toward `other` by `t` (0 keeps this colour).
  Rgba mix(Rgba other, float t) const;
  /// Lighter (t > 0, toward white) or darker (t < 0, toward black).
  Rgba shade(float t) const;
};

class Mesh {
 public:
  Mesh() { vertices_.reserve(4096); }

  /// A convex polygon (outline in either winding), shaded from `center_color` at `center` to
  /// `edge_color` at the outline. `feather` is the width of the soft edge in pixels.
  void convex(const std::vector<Point>& outline, Point center, Rgba center_color, Rgba edge_color,
              float feather = 1.0f);
  /// A convex polygon filled with a vertical gradient from `top` (at `top_y`) to `bottom` (at `bottom_y`).
  void convex_gradient(const std::vector<Point>& outline, Rgba top, Rgba bottom, float top_y, float bottom_y,
                       float feather = 1.0f);
  /// A rounded rectangle with a vertical gradient. `radius` is clamped to half the shorter side.
  void rounded_rect(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom,
                    float feather = 1.0f);
  /// An ellipse shaded from `center_color` at `light` (a point inside it) to `edge_color`.
  void ellipse(float cx, float cy, float rx, float ry, Rgba center_color, Rgba edge_color, Point light,
               float feather = 1.0f);
  /// A plain ellipse.
  void ellipse(float cx, float cy, float rx, float ry, Rgba color) {
    ellipse(cx, cy, rx, ry, color, color, {cx, cy});
  }
  /// An axis-aligned rectangle with a vertical gradient, as bands of plain rectangles.
  void gradient_rect(float x, float y, float w, float h, Rgba top, Rgba bottom);
  /// A soft shadow under a rounded rectangle: opaque `color` inside, fading over `blur` pixels.
  void shadow(float x, float y, float w, float h, float radius, float blur, Rgba color);
  /// The ground under (or above) a curve: a strip from each `edge` point straight down or up to
  /// `base_y`, shaded from `edge_color` to `base_color`, soft along the curve only.
  void terrain(const std::vector<Point>& edge, float base_y, Rgba edge_color, Rgba base_color);
  /// A line of `width` pixels with soft ends and edges.
  void line(Point a, Point b, float width, Rgba color);

  /// The outline of a rounded rectangle, clockwise on screen, starting at the top-left arc.
  static std::vector<Point> rounded_outline(float x, float y, float w, float h, float radius);
  /// `polygon` (convex) clipped to the rectangle (x, y, w, h).
  static std::vector<Point> clip_to_rect(const std::vector<Point>& polygon, float x, float y, float w,
                                         float h);

  /// The part `uv` (texture coordinates, 0 to 1) of the texture flush() draws with, shown at
  /// `dst` and tinted by `tint` (its colour and opacity multiply the texture's), in order with
  /// the shapes around it.
  void image(const SDL_FRect& dst, const SDL_FRect& uv, Rgba tint = {});
  /// The texture coordinates of a white pixel of that texture, which shapes are drawn with.
  void set_white(SDL_FPoint uv) { white_ = uv; }

  /// Draws everything collected so far with `texture` (null for none: shapes only) in one call
  /// and starts over; returns the number of draw calls made (0 when there was nothing). For the
  /// `software` renderer plain rectangles are filled as such and other shapes drawn without the
  /// texture, in as many calls as that takes: it draws them several times faster so.
  int flush(SDL_Renderer* renderer, SDL_Texture* texture = nullptr, bool software = false);
  /// Forgets what was collected without drawing it.
  void clear() {
    vertices_.clear();
    plain_at_.clear();
  }
  bool empty() const { return vertices_.empty(); }
  /// What was collected since the last flush, in drawing order.
  const std::vector<SDL_Vertex>& vertices() const { return vertices_; }

 private:
  void push(Point p, Rgba c);
  // The quad from edge a-b (colours ca, cb) out to a_out-b_out, where it is clear.
  void fade_out(Point a, Point b, Point a_out, Point b_out, Rgba ca, Rgba cb);
  void fill_rect(float x, float y, float w, float h, Rgba c);
  // A large rounded rectangle as rows of plain rectangles whose ends follow the corners, with
  // soft arcs on top.
  void rounded_rows(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom, float feather);
  // Two triangles over `r`, coloured from `top` to `bottom`, showing `uv` of the texture.
  void quad(const SDL_FRect& r, SDL_Color top, SDL_Color bottom, const SDL_FRect& uv);
  // Where the rectangles of fill_rect and gradient_rect begin, for the software renderer.
  std::vector<std::size_t> plain_at_;
  SDL_FPoint white_{0, 0};
  // The fan and its soft ring; `color_at` gives the colour of each outline point.
  template <class ColorAt>
  void fill(const std::vector<Point>& outline, Point center, Rgba center_color, float feather,
            ColorAt color_at);
  std::vector<SDL_Vertex> vertices_;
  std::vector<Point> inner_, outer_;  // reused per shape
};

}  // namespace skimlark::backend
