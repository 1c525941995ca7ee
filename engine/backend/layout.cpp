/*
 * Turns world and interface positions into canvas pixels and finds the button under a touch. A
 * Layout is taken from the scene first, and points and rectangles then go through it. The hit test
 * uses the same interface rectangles as the painter, and nothing here keeps state between calls.
 */
#include "engine/backend/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace engine::backend {

namespace {

// The play field a default view must show.
constexpr float kFieldLeft = -6.0f, kFieldRight = 10.0f, kFieldBottom = 0.0f, kFieldTop = 12.0f;

}  // namespace

Layout Layout::of(const Scene& scene) {
  Layout layout;
  const Camera* camera = nullptr;
  scene.for_each_component([&](Component& c) {
    if (camera) return;
    if (auto* cam = dynamic_cast<Camera*>(&c); cam && cam->is_active_and_enabled()) camera = cam;
  });
  if (camera) {
    if (camera->canvas_size.x > 0 && camera->canvas_size.y > 0) {
      layout.canvas_width = camera->canvas_size.x;
      layout.canvas_height = camera->canvas_size.y;
    }
    layout.camera_center = camera->object().world_position();
    if (camera->view_height > 0) layout.view_height = camera->view_height;
    return layout;
  }
  layout.camera_center = {(kFieldLeft + kFieldRight) * 0.5f, (kFieldBottom + kFieldTop) * 0.5f, 0};
  float aspect = layout.canvas_width / layout.canvas_height;
  // The view must fit the field both ways: it is 16 units wide, and 16 / (540 / 960) is about
  // 28.4, more than its height of 12, so 28.4 wins and the width just fills the canvas.
  layout.view_height = std::max(kFieldTop - kFieldBottom, (kFieldRight - kFieldLeft) / aspect);
  return layout;
}

void Layout::world_to_canvas(Vec3 world, float& px, float& py) const {
  float ppu = pixels_per_unit();
  px = canvas_width * 0.5f + (world.x - camera_center.x) * ppu;
  py = canvas_height * 0.5f - (world.y - camera_center.y) * ppu;
}

PixelRect Layout::world_rect(Vec3 center, Vec3 size) const {
  float px, py;
  world_to_canvas(center, px, py);
  float w = std::fabs(size.x) * pixels_per_unit(), h = std::fabs(size.y) * pixels_per_unit();
  return {px - w * 0.5f, py - h * 0.5f, w, h};
}

PixelRect Layout::ui_rect(Vec3 center, Vec3 size) const {
  float px, py;
  ui_to_canvas(center, px, py);
  float w = std::fabs(size.x), h = std::fabs(size.y);
  return {px - w * 0.5f, py - h * 0.5f, w, h};
}

PixelRect letterbox(float canvas_w, float canvas_h, float window_w, float window_h) {
  // The smaller ratio fits both sides: 540 x 960 in a 1080 x 1080 window gives min(2, 1.125), so
  // 607.5 x 1080 with bars of 236.25 left and right.
  float scale = std::min(window_w / canvas_w, window_h / canvas_h);
  float w = canvas_w * scale, h = canvas_h * scale;
  return {(window_w - w) * 0.5f, (window_h - h) * 0.5f, w, h};
}

Button* button_at(const Scene& scene, const Layout& layout, float px, float py) {
  const auto& objects = scene.objects();
  // Later objects are painted over earlier ones, so the search runs backwards and the first hit is
  // the topmost.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    const Object* object = *it;
    if (!object->active_in_hierarchy()) continue;
    auto* button = object->get_component<Button>();
    if (!button || !button->is_active_and_enabled()) continue;
    if (layout.ui_rect(object->world_position(), button->size * world_scale(*object)).contains(px, py))
      return button;
  }
  return nullptr;
}

}  // namespace engine::backend
