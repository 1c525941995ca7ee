/*
 * Builds 2D shapes as one list of coloured triangles and hands that list to SDL in the order the
 * shapes were added, so later ones cover earlier ones. Soft edges are strips of triangles fading
 * to zero alpha around a solid body. Plain rectangles also leave their start index in plain_at_,
 * which lets flush paint them as rectangle fills on the software renderer. Vertices without a
 * picture carry the texture coordinate white_, by which flush tells shapes from images. fill and
 * rounded_rect use inner_ and outer_ as scratch space, whose contents matter for one call at a
 * time.
 */
#include "engine/backend/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skimlark::backend {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A rounded rectangle taller than this many radii and larger than kPanelArea window pixels is
// a panel (a screen's card), drawn as rows of plain rectangles; buttons, bars and glosses are
// at most about four radii tall.
constexpr float kPanelRadii = 6.0f;
constexpr float kPanelArea = 60000.0f;

// Clamps before scaling, since a mixed colour can leave 0 to 1 and would not fit a byte. Adding
// 0.5 rounds to the nearest: 0.5 becomes 128, and 1 stays 255.
SDL_Color to_bytes(Rgba c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Segments for an arc of `radius` pixels spanning `angle` radians: about one per 2 pixels.
int arc_segments(float radius, float angle) {
  // A quarter circle of radius 20 is about 31.4 pixels long and gets 16 segments. The lower bound
  // keeps a tiny arc from collapsing into a single chord.
  return std::clamp(static_cast<int>(std::ceil(radius * angle / 2.0f)), 2, 48);
}

}  // namespace

// Blends alpha along with the colour. t is not clamped: 0 gives this colour, 1 gives o, and values
// outside that range go past them.
Rgba Rgba::mix(Rgba o, float t) const {
  return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

// Positive t moves towards white, negative t towards black. The target carries this colour's own
// alpha, so opacity stays as it was: a channel of 0.8 shaded by -0.25 becomes 0.6.
Rgba Rgba::shade(float t) const {
  Rgba target = t >= 0 ? Rgba{1, 1, 1, a} : Rgba{0, 0, 0, a};
  return mix(target, std::fabs(t));
}

// Callers push in threes: flush steps through the list by whole triangles and would misread the
// rest after a stray vertex.
void Mesh::push(Point p, Rgba c) { vertices_.push_back(SDL_Vertex{{p.x, p.y}, to_bytes(c), white_}); }

// Two triangles, six vertices. flush relies on this order: it reads the first vertex as the top
// left corner and the third as the bottom right one.
void Mesh::quad(const SDL_FRect& r, SDL_Color top, SDL_Color bottom, const SDL_FRect& uv) {
  const SDL_Vertex a{{r.x, r.y}, top, {uv.x, uv.y}};
  const SDL_Vertex b{{r.x + r.w, r.y}, top, {uv.x + uv.w, uv.y}};
  const SDL_Vertex c{{r.x + r.w, r.y + r.h}, bottom, {uv.x + uv.w, uv.y + uv.h}};
  const SDL_Vertex d{{r.x, r.y + r.h}, bottom, {uv.x, uv.y + uv.h}};
  vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

// The outer corners keep the colour of their inner partners and lose just the alpha, so the strip
// fades out without shifting towards another colour.
void Mesh::fade_out(Point a, Point b, Point a_out, Point b_out, Rgba ca, Rgba cb) {
  push(a, ca);
  push(a_out, ca.with_alpha(0));
  push(b_out, cb.with_alpha(0));
  push(a, ca);
  push(b_out, cb.with_alpha(0));
  push(b, cb);
}

// Draws a fan from center to an inset outline, then a soft strip from there to an outset one, so
// the nominal outline runs through the middle of the fade. center must see the whole outline, as
// it does inside a convex one. The outline may wind either way, but must not be inner_ or outer_,
// which are overwritten here.
template <class ColorAt>
void Mesh::fill(const std::vector<Point>& outline, Point center, Rgba center_color, float feather,
                ColorAt color_at) {
  std::vector<Point>& inner = inner_;
  std::vector<Point>& outer = outer_;
  const std::size_t n = outline.size();
  if (n < 3) return;
  float area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = outline[i];
    const Point& b = outline[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  // Points on one line enclose nothing and give no winding to tell outside from inside.
  if (std::fabs(area) < 1e-6f) return;
  // Twice the signed area is positive for a clockwise outline on screen: the unit square (0,0),
  // (1,0), (1,1), (0,1) gives 2, and its top edge then gets the normal (0,-1), which points up and
  // out.
  const float outward = area > 0 ? 1.0f : -1.0f;  // screen y points down
  inner.resize(n);
  outer.resize(n);
  auto edge_normal = [&](const Point& a, const Point& b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::hypot(dx, dy);
    // Repeated points have no direction; a zero normal lets the neighbouring edge decide instead
    // of dividing by zero.
    if (len < 1e-6f) return Point{0, 0};
    return Point{dy / len * outward, -dx / len * outward};
  };
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = outline[i];
    Point n1 = edge_normal(outline[(i + n - 1) % n], p);
    Point n2 = edge_normal(p, outline[(i + 1) % n]);
    Point d{n1.x + n2.x, n1.y + n2.y};
    float len = std::hypot(d.x, d.y);
    // The two normals cancel when the outline doubles back on itself, or are both zero; one edge's
    // normal then stands in for the average.
    if (len < 1e-6f)
      d = n2.x == 0 && n2.y == 0 ? n1 : n2;
    else {
      d = {d.x / len, d.y / len};
      // Keep the soft edge as wide at a corner as along its sides.
      float c = std::max(d.x * n2.x + d.y * n2.y, 0.35f);
      // c is the cosine between the corner's direction and a side's normal. At a right angle it is
      // 0.707, which stretches the unit diagonal to (1,1), one full step away from both sides. The
      // floor of 0.35 stops a sharp corner from shooting out more than about 2.9 times the half
      // width.
      d = {d.x / c, d.y / c};
    }
    // The inset is held to half the distance to the center, so a tiny shape keeps some body: with
    // a feather of 2, a point 1 pixel away moves by 0.5 instead of 1.
    float inset = std::min(feather * 0.5f, std::hypot(p.x - center.x, p.y - center.y) * 0.5f);
    inner[i] = {p.x - d.x * inset, p.y - d.y * inset};
    outer[i] = {p.x + d.x * feather * 0.5f, p.y + d.y * feather * 0.5f};
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = (i + 1) % n;
    // Colours are taken at the nominal outline, so moving the points for the soft edge does not
    // shift a gradient.
    Rgba ci = color_at(outline[i]), cj = color_at(outline[j]);
    push(center, center_color);
    push(inner[i], ci);
    push(inner[j], cj);
    fade_out(inner[i], inner[j], outer[i], outer[j], ci, cj);
  }
}

// The renderer blends between center_color and edge_color across the fan, so a center away from
// the middle makes an off-centre highlight.
void Mesh::convex(const std::vector<Point>& outline, Point center, Rgba center_color, Rgba edge_color,
                  float feather) {
  fill(outline, center, center_color, feather, [&](const Point&) { return edge_color; });
}

void Mesh::convex_gradient(const std::vector<Point>& outline, Rgba top, Rgba bottom, float top_y,
                           float bottom_y, float feather) {
  if (outline.empty()) return;
  auto color_at = [&](const Point& p) {
    // When bottom_y is not below top_y there is no span to divide by, and the whole shape takes
    // the top colour.
    float t = bottom_y > top_y ? std::clamp((p.y - top_y) / (bottom_y - top_y), 0.0f, 1.0f) : 0.0f;
    return top.mix(bottom, t);
  };
  Point center{0, 0};
  for (const Point& p : outline) center = {center.x + p.x, center.y + p.y};
  // The average of the points lies inside a convex outline, as the fan needs. It gets the
  // gradient's colour at its own height, so the middle agrees with the edges.
  center = {center.x / static_cast<float>(outline.size()), center.y / static_cast<float>(outline.size())};
  fill(outline, center, color_at(center), feather, color_at);
}

// Returns the points clockwise on screen, starting at the left end of the top left arc. Both ends
// of an arc are included, and the straight sides come from joining one arc's end to the next one's
// start. With a radius of half a side, those two points coincide.
std::vector<Point> Mesh::rounded_outline(float x, float y, float w, float h, float radius) {
  radius = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
  std::vector<Point> points;
  if (radius < 0.5f) return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  const int segments = arc_segments(radius, kPi * 0.5f);
  const Point centers[4] = {{x + radius, y + radius},
                            {x + w - radius, y + radius},
                            {x + w - radius, y + h - radius},
                            {x + radius, y + h - radius}};
  points.reserve(static_cast<std::size_t>(4 * (segments + 1)));
  for (int corner = 0; corner < 4; ++corner) {
    // With y down, angle pi points left and 1.5 pi points up, so a quarter turn per corner follows
    // the order of centers.
    const float start = kPi + static_cast<float>(corner) * kPi * 0.5f;
    for (int i = 0; i <= segments; ++i) {
      const float a = start + static_cast<float>(i) / static_cast<float>(segments) * kPi * 0.5f;
      points.push_back({centers[corner].x + radius * std::cos(a), centers[corner].y + radius * std::sin(a)});
    }
  }
  return points;
}

void Mesh::fill_rect(float x, float y, float w, float h, Rgba c) {
  if (w <= 0 || h <= 0 || c.a <= 0) return;
  const SDL_Color color = to_bytes(c);
  // Noted before the quad is added, so the index is that of its first vertex. Indices are appended
  // in rising order, which flush needs to match them in one pass.
  plain_at_.push_back(vertices_.size());
  quad({x, y, w, h}, color, color, {white_.x, white_.y, 0, 0});
}

// Not noted in plain_at_, because a picture has to reach the renderer as textured triangles. The
// tint multiplies the picture's colours.
void Mesh::image(const SDL_FRect& dst, const SDL_FRect& uv, Rgba tint) {
  if (tint.a <= 0 || dst.w <= 0 || dst.h <= 0) return;
  const SDL_Color color = to_bytes(tint);
  quad(dst, color, color, uv);
}

void Mesh::gradient_rect(float x, float y, float w, float h, Rgba top, Rgba bottom) {
  if (w <= 0 || h <= 0 || (top.a <= 0 && bottom.a <= 0)) return;
  // Both edges are rounded rather than the height, so stacked rectangles meet on the same pixel
  // row: y 10.4 with height 5.2 covers 10 to 16, and a neighbour starting at 15.6 begins at 16.
  const float y0 = std::round(y), y1 = std::round(y + h);
  if (y1 <= y0) return;
  plain_at_.push_back(vertices_.size());
  quad({x, y0, w, y1 - y0}, to_bytes(top), to_bytes(bottom), {white_.x, white_.y, 0, 0});
}

// Picks the cheapest drawing that fits. A 300 x 250 card with radius 20 is taller than 6 radii and
// covers 75000 pixels, so it goes to rounded_rows; a 400 x 100 button with radius 25 is under both
// limits and becomes the single geometry below.
void Mesh::rounded_rect(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom,
                        float feather) {
  if (w <= 0 || h <= 0) return;
  radius = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
  if (radius < 0.5f && feather <= 0) return gradient_rect(x, y, w, h, top, bottom);
  if (radius < 0.5f && w * h < 6000.0f)
    return convex_gradient(rounded_outline(x, y, w, h, radius), top, bottom, y, y + h, feather);
  // Plain rectangles and panels as rows of plain rectangles, which the software renderer fills
  // many times faster than triangles.
  if (radius < 0.5f || (h > kPanelRadii * radius && w * h >= kPanelArea))
    return rounded_rows(x, y, w, h, radius, top, bottom, feather);
  // One geometry: the body is the outline inset by half the soft edge, as quads between the
  // points of its left and right sides at each height of the corner arcs; the soft edge is one
  // ring of quads from those same points out to the outline grown by the other half. Every
  // piece shares its corners with its neighbours, so none overlaps another or leaves a gap,
  // which a translucent shape (a gloss) would show as a seam.
  feather = std::max(feather, 0.0f);
  // At most a quarter of the shorter side, so the body keeps at least half of it: a shape 4 pixels
  // wide with a feather of 4 is inset by 1, not 2.
  const float half = std::min(feather * 0.5f, std::min(w, h) * 0.25f);
  const float inner = std::max(radius - half, 0.0f);
  const float left = x + radius, right = x + w - radius, upper = y + radius, lower = y + h - radius;
  const int segments = arc_segments(std::max(radius, 1.0f), kPi * 0.5f);
  auto color_at = [&](float py) { return top.mix(bottom, std::clamp((py - y) / h, 0.0f, 1.0f)); };
  // Heights of the left side from top to bottom: down the top-left arc, then the bottom-left
  // one. `a` runs from the top (0) to the left (1) of an arc.
  std::vector<Point>& in = inner_;
  std::vector<Point>& out = outer_;
  in.clear();
  out.clear();
  for (int corner = 0; corner < 2; ++corner) {
    const float cy = corner == 0 ? upper : lower;
    for (int i = 0; i <= segments; ++i) {
      // The lower arc runs backwards, from its left end to its bottom, so the heights in the list
      // do not decrease and the quads below follow one another downwards.
      const float t = static_cast<float>(corner == 0 ? i : segments - i) / static_cast<float>(segments);
      const float a = t * kPi * 0.5f;
      const float dx = std::sin(a), dy = (corner == 0 ? -1.0f : 1.0f) * std::cos(a);
      in.push_back({left - inner * dx, cy + inner * dy});
      // in and out are filled in step: the same index is the same angle on both arcs, which the
      // ring depends on.
      out.push_back({left - (radius + half) * dx, cy + (radius + half) * dy});
    }
  }
  // The body: between each height and the next, the quad from the left side to the mirrored
  // right side.
  auto mirror = [&](Point p) { return Point{left + right - p.x, p.y}; };
  const std::size_t n = in.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Point a = in[i], b = in[i + 1], ar = mirror(a), br = mirror(b);
    // A pill, whose height is twice its radius, has its two arcs meeting in one point; the quad
    // between them would be empty.
    if (b.y - a.y <= 0 && a.x == b.x) continue;
    const Rgba ca = color_at(a.y), cb = color_at(b.y);
    push(a, ca);
    push(ar, ca);
    push(br, cb);
    push(a, ca);
    push(br, cb);
    push(b, cb);
  }
  // Without a soft edge, in and out coincide and the body is already the whole shape.
  if (half <= 0) return;
  // The soft edge, around: down the left side, across the bottom, up the right, across the top.
  auto ring = [&](Point a, Point b, Point a_out, Point b_out) {
    fade_out(a, b, a_out, b_out, color_at(a.y), color_at(b.y));
  };
  for (std::size_t i = 0; i + 1 < n; ++i) ring(in[i], in[i + 1], out[i], out[i + 1]);
  ring(in[n - 1], mirror(in[n - 1]), out[n - 1], mirror(out[n - 1]));
  for (std::size_t i = n - 1; i > 0; --i)
    ring(mirror(in[i]), mirror(in[i - 1]), mirror(out[i]), mirror(out[i - 1]));
  // Joins the two topmost points and closes the ring.
  ring(mirror(in[0]), in[0], mirror(out[0]), out[0]);
}

// Slices the shape into rectangles on whole pixel rows, one colour per row: one pixel high beside
// the arcs, where the width changes, and three in the straight middle.
void Mesh::rounded_rows(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom,
                        float feather) {
  auto color_at = [&](float py) { return top.mix(bottom, std::clamp((py - y) / h, 0.0f, 1.0f)); };
  const float bottom_zone = y + h - radius;
  const float last = std::round(y + h);
  for (float y0 = std::round(y); y0 < last;) {
    const bool corner = y0 < y + radius || y0 + 1 > bottom_zone;
    float y1 = y0 + (corner ? 1.0f : 3.0f);
    // Ends the middle rows where the lower arcs begin, so that a three-pixel row does not stick
    // out of a corner.
    if (!corner) y1 = std::min(y1, std::round(bottom_zone));
    // y0 and last are whole numbers with y0 below last, so y0 + 1 cannot exceed last and the
    // clamp's bounds stay in order.
    y1 = std::clamp(y1, y0 + 1, last);  // every row moves on
    const float mid = (y0 + y1) * 0.5f;
    const float d = mid < y + radius ? y + radius - mid : mid > bottom_zone ? mid - bottom_zone : 0.0f;
    // The circle's equation gives how far the arc has pulled in: with radius 10 and a row 2 pixels
    // below the top, d is 8, the root is 6 and the inset 4. The max keeps the root real when
    // rounding puts a row slightly outside the shape.
    const float inset = radius - std::sqrt(std::max(0.0f, radius * radius - d * d));
    fill_rect(x + inset, y0, w - 2 * inset, y1 - y0, color_at(mid));
    y0 = y1;
  }
  // The rows end in steps along the arcs. A strip fading outwards from each arc hides them, at
  // least one pixel wide even without a feather.
  const int segments = arc_segments(radius, kPi * 0.5f);
  const Point centers[4] = {{x + radius, y + radius},
                            {x + w - radius, y + radius},
                            {x + w - radius, y + h - radius},
                            {x + radius, y + h - radius}};
  for (int corner = 0; corner < 4; ++corner) {
    const Point c = centers[corner];
    const float start = kPi + static_cast<float>(corner) * kPi * 0.5f;
    // One colour serves a whole corner, taken halfway between the arc's centre and its top or
    // bottom.
    const Rgba color = color_at(c.y + (corner < 2 ? -radius : radius) * 0.5f);
    auto at = [&](int i, float grow) {
      const float a = start + static_cast<float>(i) / static_cast<float>(segments) * kPi * 0.5f;
      return Point{c.x + (radius + grow) * std::cos(a), c.y + (radius + grow) * std::sin(a)};
    };
    for (int i = 0; i < segments; ++i) {
      const Point a_on = at(i, 0), b_on = at(i + 1, 0);
      const Point a_out = at(i, std::max(feather, 1.0f)), b_out = at(i + 1, std::max(feather, 1.0f));
      fade_out(a_on, b_on, a_out, b_out, color, color);
    }
  }
}

void Mesh::ellipse(float cx, float cy, float rx, float ry, Rgba center_color, Rgba edge_color, Point light,
                   float feather) {
  if (rx <= 0 || ry <= 0) return;
  // Sized by the longer radius, so the more visible curve stays smooth; even a dot gets 12 points.
  const int segments = std::clamp(arc_segments(std::max(rx, ry), 2 * kPi), 12, 96);
  std::vector<Point> outline(static_cast<std::size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    outline[static_cast<std::size_t>(i)] = {cx + rx * std::cos(a), cy + ry * std::sin(a)};
  }
  // light is the fan's center, the spot that shows center_color, so it has to lie inside the
  // ellipse.
  convex(outline, light, center_color, edge_color, feather);
}

// Full colour lies blur pixels inside the rectangle and fades to nothing at its edge, so the
// caller passes the shadow's outer extent.
void Mesh::shadow(float x, float y, float w, float h, float radius, float blur, Rgba color) {
  // Only the soft ring: what casts the shadow covers the middle.
  const auto outline = rounded_outline(x, y, w, h, radius + blur * 0.5f);
  const std::size_t n = outline.size();
  const Point c{x + w * 0.5f, y + h * 0.5f};
  auto toward = [&](Point p, float d) {
    const float dx = c.x - p.x, dy = c.y - p.y, len = std::max(std::hypot(dx, dy), 1e-4f);
    // Stops at nine tenths of the way to the middle, so a large blur cannot cross it: a point 10
    // pixels away with a blur of 16 moves 9.
    const float k = std::min(d, len * 0.9f) / len;
    return Point{p.x + dx * k, p.y + dy * k};
  };
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = outline[i], b = outline[(i + 1) % n];
    const Point ai = toward(a, blur), bi = toward(b, blur);
    fade_out(ai, bi, a, b, color, color);
  }
}

// Points are expected from left to right; a column whose rounded width is not positive is skipped
// by fill_rect.
void Mesh::terrain(const std::vector<Point>& edge, float base_y, Rgba edge_color, Rgba base_color) {
  const Rgba body = edge_color.mix(base_color, 0.5f);
  for (std::size_t i = 0; i + 1 < edge.size(); ++i) {
    const Point a = edge[i], b = edge[i + 1];
    // The body as a plain column from the curve's nearer end to the base; the soft strip
    // along the curve covers the rest.
    const bool up = a.y <= base_y;
    const float away = up ? -1.0f : 1.0f;
    // With the base at 200 and the curve going from 100 to 90, the column covers 100 to 200 and
    // the strip fills from the curve down to 101.
    const float inner = up ? std::max(a.y, b.y) : std::min(a.y, b.y);
    // Neighbouring columns round the same shared point, so they meet without a gap or an overlap.
    const float x0 = std::round(a.x), x1 = std::round(b.x);
    if (up)
      fill_rect(x0, std::round(inner), x1 - x0, std::round(base_y) - std::round(inner), body);
    else
      fill_rect(x0, std::round(base_y), x1 - x0, std::round(inner) - std::round(base_y), body);
    // The strip reaches a pixel into the column, so that no row between them is left open.
    const Point a_in{a.x, inner - away}, b_in{b.x, inner - away};
    push(a, edge_color);
    push(b, edge_color);
    push(b_in, body);
    push(a, edge_color);
    push(b_in, body);
    push(a_in, body);
    const Point a_out{a.x, a.y + away}, b_out{b.x, b.y + away};
    fade_out(a, b, a_out, b_out, edge_color, edge_color);
  }
}

void Mesh::line(Point a, Point b, float width, Rgba color) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len = std::hypot(dx, dy);
  // Two equal points give no direction to widen across, so nothing is drawn.
  if (len < 1e-4f) return;
  // Half the width to either side: a line from (0,0) to (10,0) of width 4 is offset by (0,2) and
  // (0,-2).
  float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
  convex({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
         {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}, color, color);
}

// Expects a convex polygon and keeps its winding. The result is empty when nothing lies inside,
// and later passes leave an empty list empty.
std::vector<Point> Mesh::clip_to_rect(const std::vector<Point>& polygon, float x, float y, float w, float h) {
  std::vector<Point> out = polygon, in;
  // One half-plane at a time: keep the side where inside(p) holds.
  auto clip = [&](auto inside, auto cross) {
    in.swap(out);
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
      const Point& p = in[i];
      const Point& q = in[(i + 1) % in.size()];
      const bool pin = inside(p), qin = inside(q);
      if (pin) out.push_back(p);
      // cross runs just for a side with one end inside and one outside, so the two ends differ in
      // that coordinate and its division is not by zero.
      if (pin != qin) out.push_back(cross(p, q));
    }
  };
  auto at_x = [](float edge) {
    return [edge](const Point& p, const Point& q) {
      float t = (edge - p.x) / (q.x - p.x);
      return Point{edge, p.y + (q.y - p.y) * t};
    };
  };
  auto at_y = [](float edge) {
    return [edge](const Point& p, const Point& q) {
      float t = (edge - p.y) / (q.y - p.y);
      return Point{p.x + (q.x - p.x) * t, edge};
    };
  };
  clip([&](const Point& p) { return p.x >= x; }, at_x(x));
  clip([&](const Point& p) { return p.x <= x + w; }, at_x(x + w));
  clip([&](const Point& p) { return p.y >= y; }, at_y(y));
  clip([&](const Point& p) { return p.y <= y + h; }, at_y(y + h));
  return out;
}

// Returns the number of draw calls issued, and empties the mesh through clear unless it was empty
// already.
int Mesh::flush(SDL_Renderer* renderer, SDL_Texture* texture, bool software) {
  if (vertices_.empty()) return 0;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  int calls = 0;
  auto draw = [&](std::size_t from, std::size_t to, SDL_Texture* with) {
    if (to <= from) return;
    SDL_RenderGeometry(renderer, with, vertices_.data() + from, static_cast<int>(to - from), nullptr, 0);
    ++calls;
  };
  if (!software) {
    // The shapes and images share one texture, so a single call can draw the whole list.
    draw(0, vertices_.size(), texture);
    clear();
    return calls;
  }
  // The software renderer fills plain rectangles as memory, many times faster than triangles, and
  // shapes faster without a texture: runs of each, in order.
  auto is_shape = [&](std::size_t i) {
    for (std::size_t k = i; k < i + 3; ++k)
      if (vertices_[k].tex_coord.x != white_.x || vertices_[k].tex_coord.y != white_.y) return false;
    return true;
  };
  // start is the first vertex not yet drawn; next_plain is the next entry of plain_at_ to be
  // reached.
  std::size_t start = 0, next_plain = 0;
  for (std::size_t i = 0; i + 3 <= vertices_.size();) {
    if (next_plain < plain_at_.size() && plain_at_[next_plain] == i) {
      ++next_plain;
      // What was gathered before the rectangle is drawn first, or it would end up on top of it.
      draw(start, i, is_shape(start) ? nullptr : texture);
      const SDL_Vertex& top = vertices_[i];
      const SDL_Vertex& bottom = vertices_[i + 2];
      const float x = top.position.x, y = top.position.y, w = bottom.position.x - x,
                  h = bottom.position.y - y;
      const SDL_Color a = top.color, b = bottom.color;
      const bool plain = a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
      // A gradient as bands of plain rectangles.
      const int bands = plain ? 1 : std::clamp(static_cast<int>(h / 3.0f), 1, 160);
      for (int k = 0; k < bands; ++k) {
        const float y0 = std::round(y + h * static_cast<float>(k) / static_cast<float>(bands));
        // The same expression gives the next band's start, so bands touch exactly, and one that
        // rounds to no rows is skipped.
        const float y1 = std::round(y + h * static_cast<float>(k + 1) / static_cast<float>(bands));
        const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(bands);
        // The difference is taken as an int, so a falling channel works too: from 200 to 100 at
        // 0.25 gives 175.
        auto mix = [t](Uint8 p, Uint8 q) { return static_cast<Uint8>(std::lround(p + (q - p) * t)); };
        const SDL_Color c{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
        if (c.a == 0 || y1 <= y0) continue;
        // An opaque band looks the same unblended and spares reading back what lies below it.
        SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        const SDL_FRect band{x, y0, w, y1 - y0};
        SDL_RenderFillRectF(renderer, &band);
        ++calls;
      }
      // SDL blends geometry without a texture by the renderer's draw mode, which an opaque band
      // has just switched off.
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      i += 6;
      start = i;
      continue;
    }
    // A run ends where the next triangle changes between needing the texture and not.
    if (i > start && is_shape(i) != is_shape(start)) {
      draw(start, i, is_shape(start) ? nullptr : texture);
      start = i;
    }
    i += 3;
  }
  if (start < vertices_.size()) draw(start, vertices_.size(), is_shape(start) ? nullptr : texture);
  clear();
  return calls;
}

}  // namespace skimlark::backend
