/*
 * Follows a press from canvas pixels to the button or touch it causes. The layout tests fix the
 * mapping between window, world, UI and canvas coordinates; the fixture then loads one JSON scene
 * of overlapping panels and presses it through press_target, through Pointer, and through script
 * lines. Buttons report by calling PressRecorder, so its log shows which one was hit. Touches are
 * read from the scene's input after a step, because the tests see a pointer change there only once
 * the scene has stepped.
 */
#include "engine/canvas.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/runner.h"
#include "engine/runner_world.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "engine/widgets.h"

namespace {

using skimlark::Layout;
using skimlark::letterbox;
using skimlark::PixelRect;

TEST(Layout, LetterboxKeepsTheCanvasAspect) {
  struct Case {
    float window_w, window_h;
    PixelRect expected;
  };
  // The canvas is scaled by the smaller of the two window ratios and centred. For 1080 x 960 the
  // ratios are 2 and 1, so it stays 540 wide and (1080 - 540) / 2 = 270 is left on each side.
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
  skimlark::register_engine_components();
  skimlark::Scene scene;
  Layout layout = Layout::of(scene);
  float left_x, y, right_x;
  // With no camera in the scene, the points (-6, 0) and (10, 12) must both land on the canvas
  // horizontally; y is overwritten by the second call, so its check is for the upper point.
  layout.world_to_canvas({-6, 0, 0}, left_x, y);
  EXPECT_GE(left_x, -0.01f);
  layout.world_to_canvas({10, 12, 0}, right_x, y);
  EXPECT_LE(right_x, layout.canvas_width + 0.01f);
  EXPECT_GE(y, 0.0f);

  skimlark::Object& eye = scene.create_object("Camera");
  eye.transform().local_position = {1, 5, -10};
  auto& camera = eye.add_component<skimlark::Camera>();
  // Ten world units over 800 pixels give 80 pixels a unit, and the camera's (1, 5) lands on the
  // canvas centre (300, 400). World and UI y point up while canvas y points down, so UI (-100,
  // 200) becomes (300 - 100, 400 - 200).
  camera.view_height = 10;
  camera.canvas_size = {600, 800, 0};
  layout = Layout::of(scene);
  float px, py;
  layout.world_to_canvas({2, 6, 0}, px, py);  // one unit right and up of the centre: 80 px each
  EXPECT_FLOAT_EQ(px, 380);
  EXPECT_FLOAT_EQ(py, 320);
  layout.ui_to_canvas({-100, 200, 0}, px, py);
  EXPECT_FLOAT_EQ(px, 200);
  EXPECT_FLOAT_EQ(py, 200);
  skimlark::Vec3 back = layout.canvas_to_ui(px, py);
  EXPECT_EQ(back, (skimlark::Vec3{-100, 200, 0}));
}

// Records which of its methods buttons called.
class PressRecorder : public skimlark::Component {
 public:
  // In call order and with repeats kept, so a test can tell a second click from a first.
  std::vector<std::string> calls;
  void Back() { calls.push_back("Back"); }
  void Front() { calls.push_back("Front"); }
  void Framed() { calls.push_back("Framed"); }
  void Skip() { calls.push_back("Skip"); }
  // The strings are the method names that the onClick entries in kPanels use, so a renamed method
  // must change in both places.
  static void describe(skimlark::SchemaBuilder<PressRecorder>& s) {
    s.method("Back", &PressRecorder::Back);
    s.method("Front", &PressRecorder::Front);
    s.method("Framed", &PressRecorder::Framed);
    s.method("Skip", &PressRecorder::Skip);
  }
};

// On the 540 x 960 canvas (centre pixel 270, 480): a button under a screen whose background
// blocks presses, the screen's own buttons (one with an image and a label on children), a
// see-through overlay above everything, and a hidden modal advert with its Skip button.
constexpr const char* kPanels = R"({
  "objects": [
    { "name": "Log", "components": [ { "type": "PressRecorder" } ] },
    { "name": "Canvas", "children": [
      { "name": "Under", "components": [ { "type": "Button", "size": [200, 60, 0],
          "onClick": { "target": "Log", "component": "PressRecorder", "method": "Back" } } ] },
      { "name": "Screen", "active": false, "components": [ { "type": "Image", "size": [540, 960, 0] } ],
        "children": [
        { "name": "Front", "position": [0, -100, 0], "components": [ { "type": "Button", "size": [200, 60, 0],
            "onClick": { "target": "Log", "component": "PressRecorder", "method": "Front" } } ] },
        { "name": "Framed", "position": [0, 100, 0], "components": [ { "type": "Button", "size": [300, 80, 0],
            "onClick": { "target": "Log", "component": "PressRecorder", "method": "Framed" } } ],
          "children": [
          { "name": "Icon", "position": [100, 0, 0], "components": [ { "type": "Image", "size": [40, 40, 0] } ] },
          { "name": "Caption", "components": [ { "type": "Label", "text": "Framed" } ] } ] } ] },
      { "name": "Glass", "components": [
          { "type": "Image", "size": [540, 960, 0], "color": [1, 0, 0, 0.2], "blocks_presses": false } ] },
      { "name": "Advert", "active": false,
        "components": [ { "type": "Image", "size": [540, 960, 0], "modal": true } ], "children": [
        { "name": "Skip", "position": [0, -300, 0], "components": [ { "type": "Button", "size": [160, 60, 0],
            "onClick": { "target": "Log", "component": "PressRecorder", "method": "Skip" } } ] } ] } ] }
  ]
})";

class Canvas : public ::testing::Test {
 protected:
  // Runs once, before the first SetUp: the component types must be registered by the time kPanels,
  // which names them, is loaded.
  static void SetUpTestSuite() {
    skimlark::register_engine_components();
    skimlark::register_component<PressRecorder>("PressRecorder");
  }
  // Each test has its own fixture object, so activations, scales and logged calls do not carry
  // over from one test to the next.
  void SetUp() override { skimlark::load_scene_text(scene, kPanels); }
  // The path must exist, as the result of the lookup is used unchecked; the same goes for log().
  void show(const char* path, bool shown) { scene.find_by_path(path)->set_active(shown); }
  PressRecorder& log() { return *scene.find_by_path("Log")->get_component<PressRecorder>(); }
  skimlark::Scene scene;
};

TEST_F(Canvas, PressReachesOnlyTheTopmostScreensButtons) {
  struct Case {
    bool screen, advert;
    float x, y;
    const char* pressed;  // the recorder's method, or "" for none
    bool touch;
  };
  // Positions in kPanels are offsets from the centre with y up, so Front at (0, -100) is centred
  // on pixel (270, 580) and Skip at (0, -300) on (270, 780). Framed covers x 120 to 420 and y 340
  // to 420, with its icon around (370, 380). Glass lies over the whole canvas in each case and
  // must let the press through.
  const Case cases[] = {
      {false, false, 270, 480, "Back", true},   // nothing above the button
      {false, false, 270, 520, "", true},       // beside every button
      {true, false, 270, 480, "", true},        // the screen's background shields the button
      {true, false, 270, 580, "Front", true},   // the screen's own button
      {true, false, 370, 380, "Framed", true},  // an image on the button's child
      {true, false, 130, 380, "Framed", true},  // the same button, away from its children
      {true, false, 10, 10, "", true},          // the screen's corner
      {true, true, 270, 580, "", false},        // under the advert: nothing, and no touch
      {true, true, 270, 780, "Skip", false},    // the advert's own control
      {false, true, 270, 480, "", false},
  };
  const Layout layout;
  for (const Case& c : cases) {
    // The cases share one scene, so both panels are set each time and the log is emptied before
    // the click.
    show("Canvas/Screen", c.screen);
    show("Canvas/Advert", c.advert);
    const skimlark::PressTarget target = skimlark::press_target(scene, layout, c.x, c.y);
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    log().calls.clear();
    // Clicking the target runs its onClick, so the log proves which button was found and not
    // merely that there was one.
    if (target.button) target.button->click();
    EXPECT_EQ(log().calls, c.pressed[0] ? std::vector<std::string>{c.pressed} : std::vector<std::string>{});
    EXPECT_EQ(target.touch, c.touch);
  }
}

TEST_F(Canvas, RectOfAShownWidgetFollowsItsScaleAndNothingHiddenHasOne) {
  const Layout layout;
  auto rect = skimlark::ui_rect_of(*scene.find_by_path("Canvas/Under"), layout);
  ASSERT_TRUE(rect);
  // A 200 x 60 button centred on (270, 480) starts at (270 - 100, 480 - 30).
  EXPECT_FLOAT_EQ(rect->x, 170);
  EXPECT_FLOAT_EQ(rect->y, 450);
  EXPECT_FLOAT_EQ(rect->w, 200);
  EXPECT_FLOAT_EQ(rect->h, 60);
  // The scale is set on the parent, so the child's rectangle must take in its ancestors' scale:
  // 200 * 0.5 = 100.
  scene.find_by_path("Canvas")->transform().local_scale = {0.5f, 0.5f, 1};
  rect = skimlark::ui_rect_of(*scene.find_by_path("Canvas/Under"), layout);
  ASSERT_TRUE(rect);
  EXPECT_FLOAT_EQ(rect->w, 100);
  EXPECT_FALSE(skimlark::ui_rect_of(*scene.find_by_path("Canvas/Screen/Front"), layout));  // hidden
  // The caption is active itself; the inactive Screen two levels up is what hides it.
  EXPECT_FALSE(skimlark::ui_rect_of(*scene.find_by_path("Canvas/Screen/Framed/Caption"), layout));
}

TEST_F(Canvas, PointerPressIsATouchAndAButtonPressUnlessAModalIsShown) {
  skimlark::Pointer pointer(scene);
  EXPECT_FALSE(pointer.press(-1, 480));  // off the canvas: nothing at all
  EXPECT_FALSE(pointer.is_down());

  // The button is clicked at once, before any step, while the touch appears with the next one.
  // Touch positions are in UI units: pixel (300, 400) is (300 - 270, 480 - 400) = (30, 80). After
  // release the touch stays for one step as Ended and is gone on the next.
  ASSERT_TRUE(pointer.press(270, 480));
  EXPECT_EQ(log().calls, std::vector<std::string>{"Back"});
  scene.step(1.0f / 60);
  ASSERT_EQ(scene.input().touch_count(), 1);
  EXPECT_EQ(scene.input().touches()[0].phase, skimlark::TouchPhase::Began);
  EXPECT_EQ(scene.input().touches()[0].position, (skimlark::Vec3{0, 0, 0}));
  pointer.drag(300, 400);
  scene.step(1.0f / 60);
  EXPECT_EQ(scene.input().touches()[0].phase, skimlark::TouchPhase::Moved);
  EXPECT_EQ(scene.input().touches()[0].position, (skimlark::Vec3{30, 80, 0}));
  pointer.release();
  scene.step(1.0f / 60);
  EXPECT_EQ(scene.input().touches()[0].phase, skimlark::TouchPhase::Ended);
  scene.step(1.0f / 60);
  EXPECT_EQ(scene.input().touch_count(), 0);

  // Under a modal, press still returns true and clicks the modal's own button, but no touch is
  // passed on.
  show("Canvas/Advert", true);
  ASSERT_TRUE(pointer.press(270, 780));
  pointer.drag(270, 700);
  pointer.release();
  scene.step(1.0f / 60);
  scene.step(1.0f / 60);
  EXPECT_EQ(scene.input().touch_count(), 0);  // the game never saw it
  EXPECT_EQ(log().calls, (std::vector<std::string>{"Back", "Skip"}));
}

// Under covers x 170 to 370 and y 450 to 510. held() depends on where the pointer is now as well
// as on what was pressed, so it turns null at y 600 and comes back at (300, 490) without a new
// press.
TEST_F(Canvas, PointerHoldsItsButtonWhileTheFingerStaysOnIt) {
  skimlark::Pointer pointer(scene);
  const skimlark::Button* under = scene.find_by_path("Canvas/Under")->get_component<skimlark::Button>();
  EXPECT_EQ(pointer.held(), nullptr);
  ASSERT_TRUE(pointer.press(270, 480));
  EXPECT_EQ(pointer.held(), under);
  pointer.drag(270, 600);  // slid off: drawn released, though still down
  EXPECT_EQ(pointer.held(), nullptr);
  pointer.drag(300, 490);  // back on it
  EXPECT_EQ(pointer.held(), under);
  pointer.release();
  EXPECT_EQ(pointer.held(), nullptr);
  ASSERT_TRUE(pointer.press(270, 520));  // beside every button
  EXPECT_EQ(pointer.held(), nullptr);
  pointer.release();
  ASSERT_TRUE(pointer.press(270, 480));
  // The pointer neither moves nor lifts here, so held() has to notice that the button itself is no
  // longer shown.
  show("Canvas/Under", false);  // hidden under the finger
  EXPECT_EQ(pointer.held(), nullptr);
}

TEST_F(Canvas, ScriptPressLinesGoThroughTheHitTestAndDumpShowsRects) {
  skimlark::Runner runner(scene, 60);
  skimlark::add_world_commands(runner);
  // A press takes either a widget path or a pixel. The press on the background logs nothing, and
  // the one on Front follows with no release between them, yet the single frame must show just one
  // touch, in its Began phase.
  std::istringstream script(
      "press Canvas/Under\n"  // the centre of its rectangle
      "release\n"
      "activate Canvas/Screen\n"
      "press 270 480\n"  // the screen's background
      "drag 280 490\n"
      "press Canvas/Screen/Front\n"
      "frames 1\n");
  std::ostringstream out;
  const skimlark::ScriptError error = runner.run_script(script, out);
  ASSERT_EQ(error.line, 0) << error.reason;
  EXPECT_EQ(log().calls, (std::vector<std::string>{"Back", "Front"}));
  ASSERT_EQ(scene.input().touch_count(), 1);
  EXPECT_EQ(scene.input().touches()[0].phase, skimlark::TouchPhase::Began);

  const auto dump = runner.dump();
  for (const auto& o : dump["objects"]) {
    if (o["path"] == "Canvas/Screen/Front") {
      // Front is centred on (270, 580), so its corner is (270 - 100, 580 - 30).
      EXPECT_EQ(o["rect"], (nlohmann::ordered_json{170, 550, 200, 60}));
    }
    // One is hidden by its inactive parent and the other has no widget, so neither has a rectangle
    // to dump.
    if (o["path"] == "Canvas/Advert/Skip" || o["path"] == "Log") {
      EXPECT_FALSE(o.contains("rect")) << o.dump();
    }
  }

  // Missing or extra arguments, points off the 540-pixel canvas, a non-number, and widgets that
  // are hidden or do not exist: each line must return a reason.
  const char* bad[] = {"press",
                       "press 10",
                       "press 600 10",
                       "press -1 10",
                       "press 10 nan",
                       "press Canvas/Advert/Skip",
                       "press Canvas/Nowhere",
                       "drag",
                       "drag 1 2 3",
                       "release now"};
  for (const char* line : bad) EXPECT_NE(runner.run_line(line, out), "") << line;
}

}  // namespace
