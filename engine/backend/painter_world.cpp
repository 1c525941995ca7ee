// The world's looks: every shape is drawn from its own colour and size, procedurally.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/backend/painter.h"
#include "engine/physics.h"
#include "engine/scene.h"

namespace skimlark::backend {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// How far the sky's two layers move for each unit the field scrolls.
constexpr float kFarLayer = 0.18f, kNearLayer = 0.45f;
// The size in pixels of the soft dot that stars and sparks are drawn from.
constexpr int kDot = 16;
// Pictures of a coin's turn.
constexpr int kCoinFrames = 32;
// A pickup that vanishes this close to the ball (world units) was picked up.
constexpr float kPickupReach = 1.2f;

Rgba rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// A repeatable pseudo-random value in [0, 1) for an integer cell.
float hash01(int cell, int salt) {
  std::uint32_t h =
      static_cast<std::uint32_t>(cell) * 0x27d4eb2du ^ static_cast<std::uint32_t>(salt) * 0x165667b1u;
  h ^= h >> 15;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000);
}

bool is_pickup(ShapeLook look) { return look == ShapeLook::Coin || look == ShapeLook::Token; }
// The looks whose movement follow_world averages to learn how far the field has scrolled. A look
// added here must move with the field, or it would skew that average.
bool scrolls(ShapeLook look) {
  return is_pickup(look) || look == ShapeLook::Block || look == ShapeLook::Hazard;
}

}  // namespace

// Gives the colour to draw and, through `visible`, the blink phase. A current animator state
// replaces the base colour altogether, its alpha multiplied by the state's own; without an enabled
// animator or a state, the base comes back and the shape is visible.
Color Painter::animated(const Object& object, Color base, double now, bool& visible) {
  visible = true;
  const auto* animator = object.get_component<Animator>();
  if (!animator || !animator->is_active_and_enabled()) return base;
  const AnimatorState* state = animator->current();
  if (!state) return base;
  Color c = state->color;
  c.a *= state->alpha;
  if (state->blink > 0) {
    // The blink rate is in cycles a second and the first half of each cycle is the visible one. At
    // a rate of 4, 0.3 s into the state gives phase 1.2, visible; 0.4 s gives 1.6, hidden.
    double phase = (now - animator->state_started) * state->blink;
    visible = phase - std::floor(phase) < 0.5;
  }
  return c;
}

void Painter::draw_world(const Scene& scene, const Layout& layout) {
  // Must come before the drawing: it brings the scroll offset, the ball's position and the hurt
  // state up to date, and adds the sparks that draw_particles shows at the end of this same frame.
  // Objects are then drawn in scene order, so later ones cover earlier ones.
  follow_world(scene);
  for (const Object* object : scene.objects()) {
    if (!object->active_in_hierarchy()) continue;
    const auto* shape = object->get_component<ShapeRenderer>();
    if (!shape || !shape->is_active_and_enabled()) continue;
    bool visible = true;
    Color color = animated(*object, shape->color, game_now_, visible);
    draw_shape(*object, *shape, layout, color, visible);
  }
  draw_particles(layout);
}

// Works in window pixels: both the rectangle and `ppu`, the pixels in a world unit, include the
// window scale. Just the ball and plain shapes take `blink_on` into account; the other looks are
// drawn in either blink phase.
void Painter::draw_shape(const Object& object, const ShapeRenderer& shape, const Layout& layout, Color color,
                         bool blink_on) {
  const PixelRect r = to_window(layout.world_rect(object.world_position(), shape.size * world_scale(object)));
  const float ppu = layout.pixels_per_unit() * scale_;
  switch (shape.look) {
    case ShapeLook::Sky:
      return draw_sky(r, color, ppu);
    case ShapeLook::Ground:
      return draw_ground(r, color, ppu, true);
    case ShapeLook::Soil:
      return draw_ground(r, color, ppu, false);
    case ShapeLook::Ceiling:
      return draw_ceiling(r, color, ppu);
    case ShapeLook::Ball: {
      const auto* animator = object.get_component<Animator>();
      const AnimatorState* state = animator ? animator->current() : nullptr;
      return draw_ball(r, color, state && state->blink > 0, blink_on);
    }
    case ShapeLook::Block:
    case ShapeLook::Hazard:
      return draw_sprite(shape.look, r, color, ppu, 0);
    case ShapeLook::Coin: {
      // Each coin turns at its own angle, from the height it was spawned at.
      const float turn = static_cast<float>(game_now_) * 3.4f + object.world_position().y * 1.7f;
      // Turns the angle into a picture number and wraps it with floor, which also works for coins
      // at negative heights. An angle of 7.0 gives 35.65 steps, less one full turn of 32 is 3.65,
      // so picture 3.
      const float steps = turn / (2 * kPi) * kCoinFrames;
      const int frame = static_cast<int>(std::floor(steps - std::floor(steps / kCoinFrames) * kCoinFrames));
      // The remainder catches rounding: a tiny negative step count plus 32 can round to exactly
      // 32, which is one past the last picture.
      return draw_sprite(shape.look, r, color, ppu, frame % kCoinFrames);
    }
    case ShapeLook::Token: {
      // The sine is cut off at zero, so the token swells by up to 7% for half of each cycle and
      // rests for the other half. The beat goes in as a scale on one stored picture, so it needs
      // no picture for each size.
      const float beat = 1.0f + 0.07f * std::max(0.0f, std::sin(static_cast<float>(game_now_) * 6.0f));
      return draw_sprite(shape.look, r, color, ppu, 0, beat);
    }
    case ShapeLook::Plain:
      break;
  }
  if (!blink_on) return;
  if (shape.shape == ShapeKind::Circle)
    mesh_.ellipse(r.x + r.w * 0.5f, r.y + r.h * 0.5f, r.w * 0.5f, r.h * 0.5f, rgba(color));
  else
    mesh_.rounded_rect(r.x, r.y, r.w, r.h, 0, rgba(color), rgba(color));
}

// Paints from back to front: the gradient, the stars, the far hills, then the near hills. The
// gradient covers the whole rectangle, while the hills are built just for the visible span plus 8
// pixels on each side, which leaves no gap at the view's edges.
void Painter::draw_sky(const PixelRect& r, Color color, float ppu) {
  const Rgba base = rgba(color);
  const Rgba top = base.shade(-0.45f), horizon = base.mix({0.98f, 0.62f, 0.5f, 1}, 0.22f).shade(0.22f);
  mesh_.rounded_rect(r.x, r.y, r.w, r.h, 0, top, horizon, 0);
  // Only what the view shows.
  const float x0 = std::max(r.x, view_.x - 8), x1 = std::min(r.x + r.w, view_.x + view_.w + 8);
  if (x1 <= x0) return;
  // The stars move on a clock of ten steps a second: slow enough to look smooth, and a still
  // screen above them is drawn ten times a second, not sixty.
  const double sky_now = std::floor(real_now_ * 10.0) / 10.0;
  const float drift = static_cast<float>(sky_now) * 0.04f;

  // Stars in the upper sky, slowly twinkling, with the far layer.
  const Sprite* star = sprite(ShapeLook::Plain, Color{}, kDot, kDot, 0, ppu);
  for (int i = 0; i < 48; ++i) {
    // Stars live on a strip 40 units wide that is stretched over the view. Subtracting the floored
    // quotient wraps them at both ends: a star at 2 with an offset of 5 lands on -3 and comes back
    // in at 37.
    float u = hash01(i, 1) * 40.0f - (scroll_ * kFarLayer * 0.3f + drift);
    u = u - std::floor(u / 40.0f) * 40.0f;
    const float x = view_.x + u / 40.0f * view_.w;
    const float y = r.y + hash01(i, 2) * r.h * 0.55f;
    const float twinkle =
        0.45f + 0.35f * std::sin(static_cast<float>(sky_now) * (1.5f + hash01(i, 3) * 2.0f) + i);
    const float size = (0.6f + hash01(i, 4) * 0.9f) * scale_ * 1.4f;
    if (star) draw_dot(*star, x, y, size, Rgba{1, 1, 0.95f, twinkle});
  }

  // Two ranges of hills, the nearer one moving faster.
  auto hills = [&](float factor, float base_frac, float amp, float freq, Rgba edge, Rgba foot) {
    std::vector<Point> edge_points;
    const float step = 6.0f * scale_;
    // Runs one step past the end and clamps the point to x1, so the outline reaches the right edge
    // even when the width is not a multiple of the step. The grass and ceiling edges are sampled
    // in the same way.
    for (float x = x0; x <= x1 + step; x += step) {
      // The outline is a function of field position, not of the screen. As `scroll_` grows, the
      // same hill is found further left, and a smaller factor makes it move more slowly.
      const float u = (x - view_.x) / ppu + scroll_ * factor;
      const float h = amp * (0.55f + 0.3f * std::sin(u * freq) + 0.18f * std::sin(u * freq * 2.3f + 1.7f));
      edge_points.push_back({std::min(x, x1), r.y + r.h * base_frac - h * ppu});
    }
    mesh_.terrain(edge_points, r.y + r.h, edge, foot);
  };
  hills(kFarLayer, 0.80f, 2.6f, 0.55f, base.shade(0.05f).mix(horizon, 0.35f), base.shade(-0.05f));
  hills(kNearLayer, 0.97f, 1.7f, 0.9f, base.mix({0.1f, 0.32f, 0.3f, 1}, 0.6f).shade(-0.05f),
        base.mix({0.05f, 0.2f, 0.2f, 1}, 0.7f));
}

// Draws both the ground and the deeper soil. Without grass the lawn height is zero, so the dirt
// fills the whole rectangle, and the function returns before the tufts, the stripes and their
// shadow.
void Painter::draw_ground(const PixelRect& r, Color color, float ppu, bool grass) {
  const Rgba base = rgba(color);
  const Rgba dirt = base.mix({0.36f, 0.24f, 0.15f, 1}, 0.75f);
  const float x0 = std::max(r.x, view_.x - 8), x1 = std::min(r.x + r.w, view_.x + view_.w + 8);
  if (x1 <= x0) return;
  const float grass_h = grass ? std::min(r.h * 0.42f, 0.8f * ppu) : 0.0f;
  // The soil under the ground goes on darkening where the ground's own soil ends.
  const Rgba soil_top = grass ? dirt.shade(-0.1f) : dirt.shade(-0.5f);
  mesh_.rounded_rect(x0, r.y + grass_h, x1 - x0, r.h - grass_h, 0, soil_top,
                     grass ? dirt.shade(-0.5f) : dirt.shade(-0.85f), 0);

  // Pebbles and strata, fixed to the ground: they move at the field's speed.
  const float cell = 0.7f;
  // The range of cells on screen, with one spare at each end so that pebbles do not pop in or out
  // at the borders. Numbering the cells by field position gives a pebble the same hash, and so the
  // same place and size, all the way across.
  const int first = static_cast<int>(std::floor(((x0 - view_.x) / ppu + scroll_) / cell)) - 1;
  const int last = static_cast<int>(std::ceil(((x1 - view_.x) / ppu + scroll_) / cell)) + 1;
  for (int c = first; c <= last; ++c) {
    // A pebble sits at a random spot inside its own cell: cell 10 covers field positions 7.0 to
    // 7.7. Subtracting the scroll then brings it back to the screen.
    const float x = view_.x + (static_cast<float>(c) * cell + hash01(c, 7) * cell - scroll_) * ppu;
    const float depth = r.y + grass_h + (0.15f + hash01(c, 8) * 0.8f) * (r.h - grass_h);
    const float size = (0.05f + hash01(c, 9) * 0.07f) * ppu;
    // Leaves out pebbles that would reach the bottom edge, and about three cells in ten at random,
    // so that the cells do not show as an even row.
    if (depth + size < r.y + r.h && hash01(c, 10) < 0.7f)
      mesh_.ellipse(x, depth, size * 1.4f, size, dirt.shade(0.18f), dirt.shade(-0.15f),
                    {x - size * 0.4f, depth - size * 0.4f});
  }
  if (!grass) return;

  // Grass with a tufted edge and mown stripes.
  std::vector<Point> edge;
  const float step = 3.0f * scale_;
  for (float x = x0; x <= x1 + step; x += step) {
    const float u = (x - view_.x) / ppu + scroll_;
    const float tuft =
        std::fabs(std::sin(u * kPi * 2.5f)) * 0.08f + std::fabs(std::sin(u * kPi * 6.1f)) * 0.04f;
    edge.push_back({std::min(x, x1), r.y - tuft * ppu});
  }
  const Rgba lawn = base.shade(0.12f);
  mesh_.terrain(edge, r.y + grass_h, lawn.shade(0.2f), lawn.shade(-0.2f));
  const float period = 0.9f;
  // The stripes repeat every 0.9 units, so just the remainder of the scroll matters: at a scroll
  // of 2.0 the shift is 0.2 and the first stripe starts at -1.1. When the shift falls back to
  // zero, each stripe takes its neighbour's place and the jump cannot be seen.
  const float shift = std::fmod(scroll_, period);
  for (float u = -period - shift; u * ppu < (x1 - x0) + grass_h + period * ppu; u += period) {
    const float sx = x0 + u * ppu;
    std::vector<Point> stripe{{sx, r.y + grass_h},
                              {sx + 0.3f * ppu, r.y + grass_h},
                              {sx + 0.3f * ppu + grass_h * 0.6f, r.y},
                              {sx + grass_h * 0.6f, r.y}};
    // Stripes lean to the right by 0.6 of the lawn's height and the first and last ones stick out
    // at the sides, so they are cut to the lawn. Fewer than three points left means that nothing
    // of the stripe is inside.
    auto clipped = Mesh::clip_to_rect(stripe, x0, r.y, x1 - x0, grass_h);
    if (clipped.size() >= 3)
      mesh_.convex_gradient(clipped, lawn.shade(0.25f).with_alpha(0.35f), lawn.shade(0.1f).with_alpha(0.2f),
                            r.y, r.y + grass_h, 0);
  }
  // The shadow where grass meets soil.
  mesh_.rounded_rect(x0, r.y + grass_h, x1 - x0, 0.12f * ppu, 0, Rgba{0, 0, 0, 0.25f}, Rgba{0, 0, 0, 0}, 0);
}

// Rock filled from the top of the rectangle down to a wavy lower edge. The waves move with the
// field at full speed.
void Painter::draw_ceiling(const PixelRect& r, Color color, float ppu) {
  const Rgba rock = rgba(color);
  const float x0 = std::max(r.x, view_.x - 8), x1 = std::min(r.x + r.w, view_.x + view_.w + 8);
  if (x1 <= x0) return;
  std::vector<Point> edge;
  const float step = 3.0f * scale_;
  for (float x = x0; x <= x1 + step; x += step) {
    const float u = (x - view_.x) / ppu + scroll_;
    // Ranges from -0.05 to 0.19. With the 0.15 taken off below, the edge runs from 0.20 units
    // above the rectangle's bottom to 0.04 units beneath it, so the drawn rock stays close to the
    // object's real bounds.
    const float bump = 0.07f + 0.07f * std::sin(u * 3.1f) + 0.05f * std::sin(u * 7.3f + 2.0f);
    edge.push_back({std::min(x, x1), r.y + r.h - 0.15f * ppu + bump * ppu});
  }
  mesh_.terrain(edge, r.y, rock.shade(0.12f), rock.shade(-0.4f));
}

// Layers the ball from back to front: halo, soft shadow, shaded body, highlight. A hurt ball does
// not disappear in the hidden half of its blink but turns mostly red, so the player can follow it
// throughout.
void Painter::draw_ball(const PixelRect& r, Color color, bool hurt, bool blink_on) {
  const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f, radius = std::min(r.w, r.h) * 0.5f;
  Rgba body = rgba(color);
  if (hurt) {
    // A red halo for as long as the ball is hurt, and a blink between its colour and red.
    const float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(game_now_) * 12.0f);
    mesh_.ellipse(cx, cy, radius * 1.9f, radius * 1.9f, Rgba{1, 0.25f, 0.2f, 0.4f + 0.3f * pulse},
                  Rgba{1, 0.25f, 0.2f, 0.0f}, {cx, cy}, radius * 0.6f);
    if (!blink_on) body = body.mix({1, 0.22f, 0.2f, 1}, 0.75f);
  }
  mesh_.ellipse(cx + radius * 0.12f, cy + radius * 0.22f, radius, radius * 0.95f, Rgba{0, 0, 0, 0.35f},
                Rgba{0, 0, 0, 0.0f}, {cx + radius * 0.12f, cy + radius * 0.22f}, radius * 0.5f);
  const Point light{cx - radius * 0.35f, cy - radius * 0.4f};
  mesh_.ellipse(cx, cy, radius, radius, body.shade(0.55f), body.shade(-0.38f), light, 1.2f);
  mesh_.ellipse(light.x, light.y, radius * 0.3f, radius * 0.22f, Rgba{1, 1, 1, 0.8f}, Rgba{1, 1, 1, 0.0f},
                light, radius * 0.15f);
}

void Painter::draw_block(const PixelRect& r, Color color, float ppu) {
  // Blue: soft rounded corners and a row of round studs.
  const Rgba base = rgba(color);
  // The border is at least 1.5 pixels wide, so it stays visible in a small window. The inner face
  // takes the border off its corner radius too, which keeps the two outlines parallel round the
  // corners.
  const float radius = std::min(r.w, r.h) * 0.22f, edge = std::max(1.5f, 0.06f * ppu);
  mesh_.shadow(r.x + 0.05f * ppu, r.y + 0.08f * ppu, r.w, r.h, radius, 0.12f * ppu, Rgba{0, 0, 0, 0.3f});
  mesh_.rounded_rect(r.x, r.y, r.w, r.h, radius, base.shade(-0.35f), base.shade(-0.55f));
  mesh_.rounded_rect(r.x + edge, r.y + edge, r.w - 2 * edge, r.h - 2 * edge, radius - edge, base.shade(0.25f),
                     base.shade(-0.12f));
  mesh_.rounded_rect(r.x + edge * 2, r.y + edge * 1.5f, r.w - 4 * edge, r.h * 0.22f, radius * 0.6f,
                     Rgba{1, 1, 1, 0.3f}, Rgba{1, 1, 1, 0.04f});
  const float stud = std::min(r.w, r.h) * 0.11f;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const float sx = r.x + r.w * (0.3f + 0.4f * i), sy = r.y + r.h * (0.38f + 0.34f * j);
      mesh_.ellipse(sx, sy, stud, stud, base.shade(0.45f), base.shade(-0.05f),
                    {sx - stud * 0.3f, sy - stud * 0.3f});
    }
}

void Painter::draw_hazard(const PixelRect& r, Color color, float ppu) {
  // Red: square corners, teeth on both sides and diagonal warning stripes.
  const Rgba base = rgba(color);
  const float edge = std::max(1.5f, 0.06f * ppu), tooth = 0.12f * ppu;
  // The teeth come before the body, which then covers their bases. Their tips reach 0.12 units
  // outside the rectangle, and the padding that sprite() adds leaves room for them.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 3; ++i) {
      const float y = r.y + r.h * (0.2f + 0.3f * i), x = side == 0 ? r.x : r.x + r.w;
      const float out = side == 0 ? -tooth : tooth;
      mesh_.convex({{x, y - r.h * 0.1f}, {x + out, y}, {x, y + r.h * 0.1f}}, {x + out * 0.3f, y},
                   base.shade(-0.3f), base.shade(-0.45f));
    }
  mesh_.shadow(r.x + 0.05f * ppu, r.y + 0.08f * ppu, r.w, r.h, 1, 0.12f * ppu, Rgba{0, 0, 0, 0.3f});
  mesh_.rounded_rect(r.x, r.y, r.w, r.h, 1.5f, base.shade(-0.5f), base.shade(-0.6f));
  const float ix = r.x + edge, iy = r.y + edge, iw = r.w - 2 * edge, ih = r.h - 2 * edge;
  mesh_.rounded_rect(ix, iy, iw, ih, 0, base.shade(0.1f), base.shade(-0.15f));
  const float band = std::max(iw, ih) * 0.22f;
  // Each stripe moves right by the inner height as it rises, a 45 degree slant, so the loop starts
  // one height to the left to fill the upper left corner. With an inner size of 40 by 100 the band
  // is 22 and the starts are -100, -56, -12, 32, 76 and 120; the last two lie wholly to the right
  // and are clipped away.
  for (float s = -ih; s < iw + ih; s += band * 2) {
    std::vector<Point> stripe{
        {ix + s, iy + ih}, {ix + s + band, iy + ih}, {ix + s + band + ih, iy}, {ix + s + ih, iy}};
    auto clipped = Mesh::clip_to_rect(stripe, ix, iy, iw, ih);
    if (clipped.size() >= 3)
      mesh_.convex_gradient(clipped, Rgba{0.12f, 0.02f, 0.02f, 0.5f}, Rgba{0.12f, 0.02f, 0.02f, 0.6f}, iy,
                            iy + ih, 0.8f);
  }
}

// `phase` is the turn in radians, and its cosine squeezes the coin's width: 0 shows the full face
// and a quarter turn shows the edge. The glow keeps its full size, so it does not flicker as the
// coin spins.
void Painter::draw_coin(const PixelRect& r, Color color, float phase) {
  const Rgba gold = rgba(color);
  const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f, radius = std::min(r.w, r.h) * 0.5f;
  const float turn = std::cos(phase);
  // The floor of 0.14 keeps a coin seen edge-on as a thin bar; without it the width would fall to
  // nothing. The face and its star are left out below 0.25, where they would be too narrow to
  // read.
  const float rx = radius * std::max(std::fabs(turn), 0.14f);
  // The edge shows when the coin is turned away.
  const Rgba face = turn >= 0 ? gold : gold.shade(-0.12f);
  mesh_.ellipse(cx, cy, radius * 1.5f, radius * 1.5f, gold.with_alpha(0.22f), gold.with_alpha(0.0f), {cx, cy},
                radius * 0.7f);
  mesh_.ellipse(cx, cy, rx, radius, gold.shade(-0.25f), gold.shade(-0.5f), {cx, cy});
  if (std::fabs(turn) > 0.25f) {
    mesh_.ellipse(cx, cy, rx * 0.76f, radius * 0.76f, face.shade(0.4f), face.shade(-0.05f),
                  {cx - rx * 0.3f, cy - radius * 0.35f});
    // A star stamped on the face, squeezed with the turn.
    std::vector<Point> star;
    for (int i = 0; i < 10; ++i) {
      // Starts at the top and takes a point every 36 degrees, long and short radii in turn, which
      // gives five tips and five notches.
      const float a = -kPi * 0.5f + static_cast<float>(i) * kPi / 5.0f;
      const float s = i % 2 == 0 ? 0.42f : 0.19f;
      star.push_back({cx + std::cos(a) * s * rx, cy + std::sin(a) * s * radius});
    }
    // Ten points make a concave star: draw it as five kites around the centre.
    for (int i = 0; i < 10; i += 2)
      mesh_.convex({star[(i + 9) % 10], star[i], star[(i + 1) % 10], {cx, cy}}, {cx, cy}, gold.shade(-0.2f),
                   gold.shade(-0.15f), 0.8f);
  }
}

void Painter::draw_token(const PixelRect& r, Color color) {
  // A heart with a cross: a life, not a coin.
  const Rgba base = rgba(color);
  const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f, s = std::min(r.w, r.h) * 1.1f;
  const float k = s;
  mesh_.ellipse(cx, cy, k * 0.85f, k * 0.85f, base.with_alpha(0.3f), base.with_alpha(0.0f), {cx, cy},
                k * 0.4f);
  // Builds a heart from two round lobes and a four-cornered piece that runs down to the tip. It is
  // called twice: the dark one, 12% larger, shows round the bright one as an outline.
  auto heart = [&](float grow, Rgba inner, Rgba outer) {
    const float q = k * grow, lobe = q * 0.27f;
    mesh_.ellipse(cx - q * 0.22f, cy - q * 0.12f, lobe, lobe, inner, outer, {cx - q * 0.28f, cy - q * 0.2f});
    mesh_.ellipse(cx + q * 0.22f, cy - q * 0.12f, lobe, lobe, inner, outer, {cx + q * 0.16f, cy - q * 0.2f});
    mesh_.convex({{cx - q * 0.475f, cy - q * 0.06f},
                  {cx, cy - q * 0.1f},
                  {cx + q * 0.475f, cy - q * 0.06f},
                  {cx, cy + q * 0.45f}},
                 {cx, cy}, inner, outer);
  };
  heart(1.12f, base.shade(-0.5f), base.shade(-0.55f));
  heart(1.0f, base.shade(0.35f), base.shade(-0.1f));
  const float arm = k * 0.15f, width = k * 0.09f;
  mesh_.line({cx - arm, cy}, {cx + arm, cy}, width, Rgba{1, 1, 1, 0.95f});
  mesh_.line({cx, cy - arm}, {cx, cy + arm}, width, Rgba{1, 1, 1, 0.95f});
}

// Draws a look as shapes into whatever `mesh_` holds at the moment. sprite() uses it to fill the
// atlas, and draw_sprite calls it for the frame itself when no picture can be had, so both ways
// give the same look. `frame` matters to coins alone: picture 8 of 32 is a quarter turn, edge-on.
void Painter::draw_look(ShapeLook look, const PixelRect& r, Color color, float ppu, int frame) {
  switch (look) {
    case ShapeLook::Block:
      return draw_block(r, color, ppu);
    case ShapeLook::Hazard:
      return draw_hazard(r, color, ppu);
    case ShapeLook::Coin:
      return draw_coin(r, color, static_cast<float>(frame) / kCoinFrames * 2 * kPi);
    case ShapeLook::Token:
      return draw_token(r, color);
    default:  // a soft round spark
      return mesh_.ellipse(r.x + r.w * 0.5f, r.y + r.h * 0.5f, r.w * 0.5f, r.h * 0.5f, Rgba{1, 1, 1, 1},
                           Rgba{1, 1, 1, 0.15f}, {r.x + r.w * 0.5f, r.y + r.h * 0.5f}, r.w * 0.3f);
  }
}

// Finds the stored picture of a look, or draws it into the atlas on first use and again when the
// atlas has moved on to another generation. Returns null for an empty or oversized picture or a
// full atlas, so callers need a fallback. The pointer leads into `sprites_`; do not keep it across
// purge_sprites.
const Painter::Sprite* Painter::sprite(ShapeLook look, Color color, int w, int h, int frame, float ppu) {
  if (w <= 0 || h <= 0 || w > 2048 || h > 2048) return nullptr;
  const SDL_Color c{static_cast<Uint8>(std::clamp(color.r, 0.0f, 1.0f) * 255),
                    static_cast<Uint8>(std::clamp(color.g, 0.0f, 1.0f) * 255),
                    static_cast<Uint8>(std::clamp(color.b, 0.0f, 1.0f) * 255),
                    static_cast<Uint8>(std::clamp(color.a, 0.0f, 1.0f) * 255)};
  // Colours are reduced to 8 bits a channel before they become part of the key, so tiny
  // differences in a float share one picture. A colour that changes smoothly still makes a new
  // picture for each step.
  const SpriteKey key{look, static_cast<std::uint32_t>(c.r) << 24 | c.g << 16 | c.b << 8 | c.a, w, h, frame};
  auto it = sprites_.find(key);
  if (it == sprites_.end() || it->second.generation != atlas_.generation()) {
    Sprite made;
    // Room for what reaches past the shape: a wall's shadow and teeth, a coin's or token's glow.
    made.pad = std::ceil(std::max(0.7f * static_cast<float>(std::min(w, h)), 0.3f * ppu)) + 2;
    const int tw = w + 2 * static_cast<int>(made.pad), th = h + 2 * static_cast<int>(made.pad);
    const std::optional<SDL_Rect> at = atlas_.place(tw, th);
    if (!at) {
      atlas_overflowed_ = true;
      // The old entry names a place in an earlier generation of the atlas, so it is dropped rather
      // than left to be drawn from.
      if (it != sprites_.end()) sprites_.erase(it);
      return nullptr;
    }
    made.place = *at;
    made.generation = atlas_.generation();
    // Its place cleared to clear black, under the shadows of walls and coins; the soft dot to
    // clear white, so that its fading edge stays white. Then the look is drawn into it alone,
    // beside the triangles the frame has collected so far.
    const Uint8 level = look == ShapeLook::Plain ? 255 : 0;
    atlas_.fill(*at, SDL_Color{level, level, level, 0});
    // The drawing methods all write to `mesh_`, so the frame's triangles are set aside in the
    // other mesh and swapped back after the flush. An early return between the two swaps would
    // lose the frame's own drawing.
    std::swap(mesh_, picture_mesh_);
    mesh_.clear();
    draw_look(look,
              {static_cast<float>(at->x) + made.pad, static_cast<float>(at->y) + made.pad,
               static_cast<float>(w), static_cast<float>(h)},
              color, ppu, frame);
    // The current target is remembered because a picture can be made in the middle of a frame. The
    // clip rectangle is set after the switch, since it belongs to the target in use, and it keeps
    // the look from spilling over its neighbours in the atlas.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, atlas_.texture());
    SDL_RenderSetClipRect(renderer_, &*at);
    // Shapes only: the atlas cannot be read while it is drawn into.
    draw_calls_ += mesh_.flush(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, target);
    std::swap(mesh_, picture_mesh_);
    atlas_.note_write();
    it = sprites_.insert_or_assign(key, made).first;
  }
  it->second.seen = frame_;
  return &it->second;
}

// Rounds the size to whole pixels for the key, so small float changes in a moving shape's
// rectangle do not each make a picture. The quad includes the padding and grows about the centre:
// 40 pixels with 30 of padding is 100 wide, or 107 at a scale of 1.07.
void Painter::draw_sprite(ShapeLook look, const PixelRect& r, Color color, float ppu, int frame, float grow) {
  const Sprite* s =
      sprite(look, color, static_cast<int>(std::lround(r.w)), static_cast<int>(std::lround(r.h)), frame, ppu);
  if (!s) return draw_look(look, r, color, ppu, frame);
  const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
  const float w = (std::round(r.w) + 2 * s->pad) * grow, h = (std::round(r.h) + 2 * s->pad) * grow;
  mesh_.image(SDL_FRect{cx - w * 0.5f, cy - h * 0.5f, w, h}, atlas_.uv(s->place));
}

void Painter::purge_sprites() {
  // A picture unused for two seconds goes (the window was resized, a colour is gone); its place
  // comes back when the atlas starts over.
  std::erase_if(sprites_, [&](auto& entry) { return frame_ - entry.second.seen >= 120; });
}

// Learns from the scene what the game does not tell the painter: how far the field moved, whether
// the ball was just hit, and which pickups were taken. It compares this frame's objects with those
// kept in `tracked_`, so it should run once a frame.
void Painter::follow_world(const Scene& scene) {
  tracked_next_.clear();
  float moved = 0;
  int moving = 0;
  have_ball_ = false;
  for (const Object* object : scene.objects()) {
    if (!object->active_in_hierarchy() || object->is_being_destroyed()) continue;
    const auto* shape = object->get_component<ShapeRenderer>();
    if (!shape || !shape->is_active_and_enabled()) continue;
    const Vec3 position = object->world_position();
    if (shape->look == ShapeLook::Ball) {
      // The first ball is the player's: its hits shake the field.
      if (have_ball_) continue;
      ball_position_ = position;
      have_ball_ = true;
      const auto* animator = object->get_component<Animator>();
      if (!animator) continue;
      if (ball_ != ObjectRef(object)) {
        // A ball seen for the first time just has its state noted; a new ball that starts out
        // blinking is not taken for a hit. After that only a change of state counts, so a long
        // hurt state shakes the field once.
        ball_ = object;
        ball_state_ = animator->state;
      } else if (animator->state != ball_state_) {
        const AnimatorState* state = animator->current();
        // Becoming hurt is a hit: shake the field and flash it.
        if (state && state->blink > 0) {
          hit_at_ = real_now_;
          hit_strength_ = 1.0f;
        }
        ball_state_ = animator->state;
      }
      continue;
    }
    if (!scrolls(shape->look)) continue;
    // The reference is checked as well as the address, because a new object may be given the
    // address of a destroyed one, and the distance between the two would be taken for scrolling.
    // An object seen for the first time is counted from the next frame on.
    if (auto it = tracked_.find(object); it != tracked_.end() && it->second.ref.get() == object) {
      moved += position.x - it->second.position.x;
      ++moving;
    }
    tracked_next_[object] = Tracked{ObjectRef(object), position, shape->look, shape->color};
  }
  // Pickups that vanished by the ball were picked up.
  for (const auto& [object, was] : tracked_)
    if (is_pickup(was.look) && !tracked_next_.count(object) && have_ball_) {
      // Compares the pickup's last known place with where the ball is now. Offsets of 0.8 and 0.8
      // give 1.28, under the limit of 1.44, so it bursts; a pickup removed far from the ball goes
      // without sparks.
      const float dx = was.position.x - ball_position_.x, dy = was.position.y - ball_position_.y;
      if (dx * dx + dy * dy < kPickupReach * kPickupReach) burst(was.position, was.color);
    }
  tracked_.swap(tracked_next_);
  // The field scrolls as its walls and pickups move left; it holds still without them.
  if (moving > 0 && game_delta_ > 0) {
    // The average movement, with its sign turned so that leftward motion counts as forward: three
    // objects that each moved by -0.1 give a step of 0.1.
    const float step = -moved / static_cast<float>(moving);
    scroll_ += step;
    scroll_speed_ = step / game_delta_;
  } else if (game_delta_ > 0) {
    // With nothing to measure, the field glides on and slows by a tenth each frame: 5 units a
    // second becomes 4.5, then 4.05. A paused game has a zero delta and skips both branches, which
    // also avoids dividing by zero.
    scroll_speed_ *= 0.9f;
    scroll_ += scroll_speed_ * game_delta_;
  }
}

// Throws 24 sparks in random directions at 2 to 6 units a second, with an extra 1.5 upwards so
// that the cloud rises before it falls. Each lives 0.45 to 0.8 seconds and has its own lighter
// shade of the pickup's colour.
void Painter::burst(Vec3 at, Color color) {
  for (int i = 0; i < 24; ++i) {
    const float angle = random01() * 2 * kPi, speed = 2.0f + random01() * 4.0f;
    Particle p{at.x,
               at.y,
               std::cos(angle) * speed,
               std::sin(angle) * speed + 1.5f,
               0,
               0.45f + random01() * 0.35f,
               0.1f + random01() * 0.12f,
               rgba(color).shade(0.2f + random01() * 0.5f)};
    particles_.push_back(p);
  }
}

// Moves the sparks as well as drawing them, so a second call in one frame would run them at double
// speed. They use the game's time step and so hang still while it is zero.
void Painter::draw_particles(const Layout& layout) {
  const float ppu = layout.pixels_per_unit() * scale_;
  const Sprite* spark = particles_.empty() ? nullptr : sprite(ShapeLook::Plain, Color{}, kDot, kDot, 0, ppu);
  for (Particle& p : particles_) {
    p.age += game_delta_;
    p.vy -= 7.0f * game_delta_;
    p.x += p.vx * game_delta_;
    p.y += p.vy * game_delta_;
    if (p.age >= p.life) continue;
    float px, py;
    layout.world_to_canvas({p.x, p.y, 0}, px, py);
    // A spark fades out fully but shrinks only to 0.6 of its size: halfway through its life it has
    // half its opacity and 0.8 of its size.
    const float fade = 1.0f - p.age / p.life, size = p.size * ppu * (0.6f + 0.4f * fade);
    if (spark) draw_dot(*spark, wx(px), wy(py), size, p.color.with_alpha(fade));
  }
  // Dead sparks are removed after the loop, because erasing inside it would upset the iteration.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

void Painter::draw_dot(const Sprite& dot, float cx, float cy, float radius, Rgba tint) {
  // The sprite's dot is kDot pixels wide inside its padding.
  const float half = radius * (kDot + 2 * dot.pad) / kDot;
  mesh_.image(SDL_FRect{cx - half, cy - half, half * 2, half * 2}, atlas_.uv(dot.place), tint);
}

// A xorshift generator for the sparks. `random_state_` must start at a value other than zero,
// since these steps turn zero into zero again. The low 24 bits give a value from 0 up to, but not
// including, 1.
float Painter::random01() {
  random_state_ ^= random_state_ << 13;
  random_state_ ^= random_state_ >> 17;
  random_state_ ^= random_state_ << 5;
  return static_cast<float>(random_state_ & 0xffffffu) / static_cast<float>(0x1000000);
}

}  // namespace skimlark::backend
