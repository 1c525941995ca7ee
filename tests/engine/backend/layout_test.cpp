/*
 * Checks where things land on the canvas: how the canvas fits a window, how world and UI points
 * become canvas pixels, and which button a touch hits. Canvas y grows downwards from the top left
 * while world and UI y grow upwards, so the vertical sign flips on the way. Layout::of reads the
 * scene when it is called and must be called again after a camera is added.
 */
#include "engine/backend/layout.h"

#include <gtest/gtest.h>

#include "engine/scene.h"
#include "engine/widgets.h"

namespace {

using engine::backend::Layout;
using engine::backend::letterbox;
using engine::backend::PixelRect;

TEST(Layout, LetterboxKeepsTheCanvasAspect) {
  struct Case {
    float window_w, window_h;
    PixelRect expected;
  };
  // The smaller window-to-canvas ratio sets the scale and the rest is split evenly: 1080 by 960
  // gives min(2, 1) = 1, leaving 540 px, 270 on each side.
  const Case cases[] = {
      {540, 960, {0, 0, 540, 960}},
      {1080, 960, {270, 0, 540, 960}},  // wide window: bars left and right
      {540, 1200, {0, 120, 540, 960}},  // tall window: bars top and bottom
      {270, 480, {0, 0, 270, 480}},
  };
  for (const Case& c : cases) {
    PixelRect r = letterbox(540, 960, c.window_w, c.window_h);
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.w, c.expected.w);
    EXPECT_FLOAT_EQ(r.h, c.expected.h);
  }
}

TEST(Layout, DefaultViewShowsThePlayFieldAndACameraOverridesIt) {
  engine::register_engine_components();
  engine::Scene scene;
  Layout layout = Layout::of(scene);
  float left_x, y, right_x;
  layout.world_to_canvas({-6, 0, 0}, left_x, y);
  EXPECT_GE(left_x, -0.01f);
  layout.world_to_canvas({10, 12, 0}, right_x, y);
  EXPECT_LE(right_x, layout.canvas_width + 0.01f);
  // The second call overwrote y, so this checks the upper corner.
  EXPECT_GE(y, 0.0f);

  engine::Object& eye = scene.create_object("Camera");
  eye.transform().local_position = {1, 5, -10};
  auto& camera = eye.add_component<engine::Camera>();
  // 800 px over 10 units make 80 px per unit, so the point below lands at 300 + 80 and 400 - 80.
  camera.view_height = 10;
  camera.canvas_size = {600, 800, 0};
  layout = Layout::of(scene);
  float px, py;
  layout.world_to_canvas({2, 6, 0}, px, py);  // one unit right and up of the centre: 80 px each
  EXPECT_FLOAT_EQ(px, 380);
  EXPECT_FLOAT_EQ(py, 320);
  // UI units are pixels from the canvas centre: 300 - 100 and 400 - 200.
  layout.ui_to_canvas({-100, 200, 0}, px, py);
  EXPECT_FLOAT_EQ(px, 200);
  EXPECT_FLOAT_EQ(py, 200);
  engine::Vec3 back = layout.canvas_to_ui(px, py);
  EXPECT_EQ(back, (engine::Vec3{-100, 200, 0}));
}

}  // namespace

namespace {

TEST(Layout, TouchPressesTheTopmostShownButtonUnderIt) {
  engine::register_engine_components();
  engine::Scene scene;
  engine::Object& screen = scene.create_object("Startscreen");
  engine::Object& back = scene.create_object("Back", &screen);
  back.add_component<engine::Button>().size = {200, 60, 0};
  engine::Object& front = scene.create_object("Front", &screen);
  front.transform().local_position = {50, 0, 0};
  front.add_component<engine::Button>().size = {200, 60, 0};
  Layout layout;  // 540 x 960: the canvas centre is pixel (270, 480)

  // Front spans x 220 to 420 and Back 170 to 370. Pixel 300 lies in both, and the later sibling
  // wins; 180 lies in Back alone.
  EXPECT_EQ(engine::backend::button_at(scene, layout, 300, 480), front.get_component<engine::Button>());
  EXPECT_EQ(engine::backend::button_at(scene, layout, 180, 480), back.get_component<engine::Button>());
  EXPECT_EQ(engine::backend::button_at(scene, layout, 270, 520), nullptr);  // below both
  front.set_active(false);
  EXPECT_EQ(engine::backend::button_at(scene, layout, 300, 480), back.get_component<engine::Button>());
  // Back itself stays active; hiding its parent is enough to take it out of reach.
  screen.set_active(false);
  EXPECT_EQ(engine::backend::button_at(scene, layout, 300, 480), nullptr);
}

}  // namespace
