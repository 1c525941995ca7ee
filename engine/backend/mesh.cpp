#include "engine/backend/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::backend {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

SDL_Color to_bytes(Rgba c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Segments for an arc of `radius` pixels spanning `angle` radians: about one per 2 pixels.
int arc_segments(float radius, float angle) {
  return std::clamp(static_cast<int>(std::ceil(radius * angle / 2.0f)), 2, 48);
}

}  // namespace

Rgba Rgba::mix(Rgba o, float t) const {
  return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

Rgba Rgba::shade(float t) const {
  Rgba target = t >= 0 ? Rgba{1, 1, 1, a} : Rgba{0, 0, 0, a};
  return mix(target, std::fabs(t));
}

void Mesh::push(Point p, Rgba c) { vertices_.push_back(SDL_Vertex{{p.x, p.y}, to_bytes(c), {0, 0}}); }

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
  if (std::fabs(area) < 1e-6f) return;
  const float outward = area > 0 ? 1.0f : -1.0f;  // screen y points down
  inner.resize(n);
  outer.resize(n);
  auto edge_normal = [&](const Point& a, const Point& b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::hypot(dx, dy);
    if (len < 1e-6f) return Point{0, 0};
    return Point{dy / len * outward, -dx / len * outward};
  };
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = outline[i];
    Point n1 = edge_normal(outline[(i + n - 1) % n], p);
    Point n2 = edge_normal(p, outline[(i + 1) % n]);
    Point d{n1.x + n2.x, n1.y + n2.y};
    float len = std::hypot(d.x, d.y);
    if (len < 1e-6f)
      d = n2.x == 0 && n2.y == 0 ? n1 : n2;
    else {
      d = {d.x / len, d.y / len};
      // Keep the soft edge as wide at a corner as along its sides.
      float c = std::max(d.x * n2.x + d.y * n2.y, 0.35f);
      d = {d.x / c, d.y / c};
    }
    float inset = std::min(feather * 0.5f, std::hypot(p.x - center.x, p.y - center.y) * 0.5f);
    inner[i] = {p.x - d.x * inset, p.y - d.y * inset};
    outer[i] = {p.x + d.x * feather * 0.5f, p.y + d.y * feather * 0.5f};
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = (i + 1) % n;
    Rgba ci = color_at(outline[i]), cj = color_at(outline[j]);
    push(center, center_color);
    push(inner[i], ci);
    push(inner[j], cj);
    push(inner[i], ci);
    push(outer[i], ci.with_alpha(0));
    push(outer[j], cj.with_alpha(0));
    push(inner[i], ci);
    push(outer[j], cj.with_alpha(0));
    push(inner[j], cj);
  }
}

void Mesh::convex(const std::vector<Point>& outline, Point center, Rgba center_color, Rgba edge_color,
                  float feather) {
  fill(outline, center, center_color, feather, [&](const Point&) { return edge_color; });
}

void Mesh::convex_gradient(const std::vector<Point>& outline, Rgba top, Rgba bottom, float top_y,
                           float bottom_y, float feather) {
  if (outline.empty()) return;
  auto color_at = [&](const Point& p) {
    float t = bottom_y > top_y ? std::clamp((p.y - top_y) / (bottom_y - top_y), 0.0f, 1.0f) : 0.0f;
    return top.mix(bottom, t);
  };
  Point center{0, 0};
  for (const Point& p : outline) center = {center.x + p.x, center.y + p.y};
  center = {center.x / static_cast<float>(outline.size()), center.y / static_cast<float>(outline.size())};
  fill(outline, center, color_at(center), feather, color_at);
}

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
    const float start = kPi + static_cast<float>(corner) * kPi * 0.5f;
    for (int i = 0; i <= segments; ++i) {
      const float a = start + static_cast<float>(i) / static_cast<float>(segments) * kPi * 0.5f;
      points.push_back({centers[corner].x + radius * std::cos(a), centers[corner].y + radius * std::sin(a)});
    }
  }
  return points;
}

void Mesh::rounded_rect(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom,
                        float feather) {
  if (w <= 0 || h <= 0) return;
  convex_gradient(rounded_outline(x, y, w, h, radius), top, bottom, y, y + h, feather);
}

void Mesh::ellipse(float cx, float cy, float rx, float ry, Rgba center_color, Rgba edge_color, Point light,
                   float feather) {
  if (rx <= 0 || ry <= 0) return;
  const int segments = std::clamp(arc_segments(std::max(rx, ry), 2 * kPi), 12, 96);
  std::vector<Point> outline(static_cast<std::size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    outline[static_cast<std::size_t>(i)] = {cx + rx * std::cos(a), cy + ry * std::sin(a)};
  }
  convex(outline, light, center_color, edge_color, feather);
}

void Mesh::shadow(float x, float y, float w, float h, float radius, float blur, Rgba color) {
  convex(rounded_outline(x, y, w, h, radius + blur * 0.5f), {x + w * 0.5f, y + h * 0.5f}, color, color, blur);
}

void Mesh::terrain(const std::vector<Point>& edge, float base_y, Rgba edge_color, Rgba base_color) {
  for (std::size_t i = 0; i + 1 < edge.size(); ++i) {
    const Point a = edge[i], b = edge[i + 1];
    const Point a_base{a.x, base_y}, b_base{b.x, base_y};
    push(a, edge_color);
    push(b, edge_color);
    push(b_base, base_color);
    push(a, edge_color);
    push(b_base, base_color);
    push(a_base, base_color);
    // The soft pixel beyond the curve, on the side away from the base.
    const float away_a = a.y <= base_y ? -1.0f : 1.0f, away_b = b.y <= base_y ? -1.0f : 1.0f;
    const Point a_out{a.x, a.y + away_a}, b_out{b.x, b.y + away_b};
    push(a, edge_color);
    push(b, edge_color);
    push(b_out, edge_color.with_alpha(0));
    push(a, edge_color);
    push(b_out, edge_color.with_alpha(0));
    push(a_out, edge_color.with_alpha(0));
  }
}

void Mesh::line(Point a, Point b, float width, Rgba color) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len = std::hypot(dx, dy);
  if (len < 1e-4f) return;
  float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
  convex({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
         {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}, color, color);
}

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

void Mesh::flush(SDL_Renderer* renderer) {
  if (vertices_.empty()) return;
  SDL_RenderGeometry(renderer, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
  vertices_.clear();
}

}  // namespace engine::backend
