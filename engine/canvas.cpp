/*
 * Turns world and interface positions into canvas pixels, and a finger's press into a button click
 * and a touch for the game. Layout::of supplies the canvas size and the view that the rectangle
 * helpers work from; press_target tests such rectangles from the newest object back, and Pointer
 * acts on its answer. Pointer builds a fresh Layout for each press, drag and held query, so a
 * changed canvas size counts at once. Drags and releases do nothing unless a press has landed
 * first.
 */
#include "engine/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace skimlark {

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
    // A size with either side at zero or below is ignored whole, so the default 540 x 960 stays.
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
  // Takes the larger of the field's height and the height at which the field's width fits: 540 x
  // 960 gives 16 / 0.5625 = 28.4 units, more than 12, so here the width decides.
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
  // The smaller ratio fits both sides: a 540 x 960 canvas in a 1080 x 1080 window scales by 1.125,
  // not 2, giving 607.5 x 1080 with bars of 236.25 at left and right.
  float scale = std::min(window_w / canvas_w, window_h / canvas_h);
  float w = canvas_w * scale, h = canvas_h * scale;
  return {(window_w - w) * 0.5f, (window_h - h) * 0.5f, w, h};
}

std::optional<PixelRect> ui_rect_of(const Object& object, const Layout& layout) {
  if (!object.active_in_hierarchy()) return std::nullopt;
  Vec3 size;
  if (const auto* button = object.get_component<Button>(); button && button->is_active_and_enabled())
    size = button->size;
  else if (const auto* image = object.get_component<Image>(); image && image->is_active_and_enabled())
    size = image->size;
  else if (const auto* slider = object.get_component<Slider>(); slider && slider->is_active_and_enabled())
    size = slider->size;
  else
    return std::nullopt;
  return layout.ui_rect(object.world_position(), size * world_scale(object));
}

namespace {

const Image* shown_image(const Object& object) {
  const auto* image = object.get_component<Image>();
  return image && image->is_active_and_enabled() ? image : nullptr;
}

// Whether `object` is hit by a press at the point: a shown button, or a shown image that
// blocks presses, whose rectangle holds it.
bool takes_press(const Object& object, const Layout& layout, float px, float py) {
  const auto* button = object.get_component<Button>();
  const Vec3 scale = world_scale(object);
  if (button && button->is_active_and_enabled() &&
      layout.ui_rect(object.world_position(), button->size * scale).contains(px, py))
    return true;
  const Image* image = shown_image(object);
  return image && image->blocks_presses &&
         layout.ui_rect(object.world_position(), image->size * scale).contains(px, py);
}

bool within(const Object* object, const Object* root) {
  for (; object; object = object->parent())
    if (object == root) return true;
  return false;
}

}  // namespace

PressTarget press_target(const Scene& scene, const Layout& layout, float px, float py) {
  const auto& objects = scene.objects();
  PressTarget target;
  const Object* modal = nullptr;
  // The newest shown modal is looked for before the hit test, because it must block the rest even
  // when the point misses it.
  for (auto it = objects.rbegin(); it != objects.rend() && !modal; ++it) {
    const Object* object = *it;
    if (!object->is_template() && object->active_in_hierarchy())
      if (const Image* image = shown_image(*object); image && image->modal) modal = object;
  }
  target.touch = modal == nullptr;
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    const Object* object = *it;
    if (object->is_template() || !object->active_in_hierarchy()) continue;
    if (!takes_press(*object, layout, px, py)) continue;
    // Something outside the modal was hit first: the press ends here with no button, even if a
    // part of the modal lies under it.
    if (modal && !within(object, modal)) return target;
    for (const Object* o = object; o; o = o->parent())
      if (auto* button = o->get_component<Button>(); button && button->is_active_and_enabled()) {
        target.button = button;
        break;
      }
    return target;
  }
  return target;
}

bool Pointer::press(float px, float py) {
  const Layout layout = Layout::of(scene_);
  if (!layout.on_canvas(px, py)) return false;
  // Comes after the canvas check, so a press off the canvas leaves an earlier finger down, and
  // before touch 0 begins again, so the game sees the old touch end first.
  release();
  const PressTarget target = press_target(scene_, layout, px, py);
  down_ = true;
  touching_ = target.touch;
  x_ = px;
  y_ = py;
  position_ = layout.canvas_to_ui(px, py);
  if (touching_) scene_.input().touch_began(0, position_);
  // Set before click() runs, so the finger's state is complete for whatever the click sets off.
  // The click comes on the press, not on the release.
  pressed_ = target.button;
  if (target.button) target.button->click();
  return true;
}

const Button* Pointer::held() const {
  const Button* button = pressed_.get();
  if (!down_ || !button) return nullptr;
  const auto rect = ui_rect_of(button->object(), Layout::of(scene_));
  return rect && rect->contains(x_, y_) ? button : nullptr;
}

// Makes no new hit test: the pressed button is kept, so sliding off it and back makes held()
// return it again. The point may lie off the canvas.
void Pointer::drag(float px, float py) {
  if (!down_) return;
  x_ = px;
  y_ = py;
  position_ = Layout::of(scene_).canvas_to_ui(px, py);
  if (touching_) scene_.input().touch_moved(0, position_);
}

void Pointer::release() {
  if (!down_) return;
  if (touching_) scene_.input().touch_ended(0, position_);
  down_ = false;
  touching_ = false;
  pressed_ = nullptr;
}

}  // namespace skimlark
