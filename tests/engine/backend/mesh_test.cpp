/*
 * Checks clipping and rounded outlines by geometry, not by exact vertex lists. Both tests hold
 * each returned point to the rectangle and compare the enclosed area, so another starting corner
 * or winding still passes.
 */
#include "engine/backend/mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using skimlark::backend::Mesh;
using skimlark::backend::Point;

// Shoelace sum: the modulo joins the last point back to the first, and fabs gives either winding a
// positive area. An empty polygon skips the loop and gives 0.
float area(const std::vector<Point>& polygon) {
  float twice = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point& a = polygon[i];
    const Point& b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) * 0.5f;
}

TEST(Mesh, ClipKeepsOnlyWhatLiesInTheRectangle) {
  struct Case {
    std::vector<Point> polygon;
    float area;
  };
  const Case cases[] = {
      {{{2, 2}, {4, 2}, {4, 4}, {2, 4}}, 4.0f},            // wholly inside
      {{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, 100.0f},  // covers the rectangle
      {{{5, -5}, {15, -5}, {15, 15}, {5, 15}}, 50.0f},     // the right half
      {{{20, 20}, {30, 20}, {30, 30}}, 0.0f},              // outside
      {{{0, 0}, {20, 0}, {0, 20}}, 100.0f},                // a triangle over the corner
  };
  for (const Case& c : cases) {
    auto clipped = Mesh::clip_to_rect(c.polygon, 0, 0, 10, 10);
    // Fewer than three points enclose nothing, so they count as area 0.
    EXPECT_NEAR(clipped.size() >= 3 ? area(clipped) : 0.0f, c.area, 1e-3f);
    for (const Point& p : clipped) {
      EXPECT_GE(p.x, -1e-4f);
      EXPECT_LE(p.x, 10 + 1e-4f);
      EXPECT_GE(p.y, -1e-4f);
      EXPECT_LE(p.y, 10 + 1e-4f);
    }
  }
}

TEST(Mesh, RoundedOutlineStaysInItsRectangleAndClampsTheRadius) {
  for (float radius : {0.0f, 5.0f, 500.0f}) {
    auto outline = Mesh::rounded_outline(10, 20, 40, 30, radius);
    ASSERT_GE(outline.size(), 4u);
    for (const Point& p : outline) {
      EXPECT_GE(p.x, 10 - 1e-3f);
      EXPECT_LE(p.x, 50 + 1e-3f);
      EXPECT_GE(p.y, 20 - 1e-3f);
      EXPECT_LE(p.y, 50 + 1e-3f);
    }
    // A radius past half the short side makes the ends round, never a shape past the box.
    const float full = 40 * 30 - (4 - 3.14159f) * std::pow(std::min(radius, 15.0f), 2.0f);
    // Four rounded corners remove (4 - pi) * r * r in all: radius 500 is cut to 15, taking about
    // 193 from 1200. The 2% slack allows for arcs made of straight segments.
    EXPECT_NEAR(area(outline), full, full * 0.02f) << radius;
  }
}

}  // namespace
