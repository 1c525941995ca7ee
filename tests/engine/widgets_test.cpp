/*
 * Loads a small JSON scene and works its buttons, labels, sliders and animators as a player or a
 * script would, then checks the state left behind. The Counter on the ball is the far end of a
 * click: a button finds its target, component and method by name and calls Press, so the press
 * count shows whether the click got through. Component types are registered once for the suite,
 * while a new Scene per test or case keeps counts and active flags from leaking. Later tests add
 * log capture, sound state and whole command scripts run through a Runner.
 */
#include "engine/widgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "engine/load_error.h"
#include "engine/log.h"
#include "engine/runner.h"
#include "engine/runner_world.h"
#include "engine/scene.h"
#include "engine/scene_file.h"

namespace {

using skimlark::Object;
using skimlark::Scene;

// A component with a method that buttons can call.
class Counter : public skimlark::Component {
 public:
  int presses = 0;
  void Press() { ++presses; }
  // The scene's onClick entries reach Press through this string, not through the C++ name. A
  // rename here has to be matched in kScene and in the bad-value cases, or the load fails at
  // onClick.method.
  static void describe(skimlark::SchemaBuilder<Counter>& s) { s.method("Press", &Counter::Press); }
};

class Widgets : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The loader resolves each "type" in the JSON by
  // its registered name, so this has to come before any scene text is loaded.
  static void SetUpTestSuite() {
    skimlark::register_engine_components();
    skimlark::register_component<Counter>("Counter");
  }
};

// "Play" and "Play again" are siblings with the same onClick, and the second name holds a space,
// which the script test uses to check how paths are read. Hiding Startscreen hides both buttons
// and the slider at once.
constexpr const char* kScene = R"({
  "objects": [
    { "name": "ball", "components": [ { "type": "Counter" },
        { "type": "Animator", "state": "normal", "states": [
            { "name": "normal", "color": "#ffffff" },
            { "name": "flash", "color": [1, 0.5, 0.5], "blink": 6 } ] } ] },
    { "name": "Canvas", "children": [
      { "name": "Startscreen", "children": [
        { "name": "Play", "position": [0, -75, 0], "components": [
          { "type": "Button", "size": [300, 84, 0],
            "onClick": { "target": "ball", "component": "Counter", "method": "Press" } },
          { "type": "Label", "text": "Play", "font_size": 36, "color": "#ff8000" } ] },
        { "name": "Play again", "components": [
          { "type": "Button", "onClick": { "target": "ball", "component": "Counter", "method": "Press" } } ] },
        { "name": "Bar", "components": [ { "type": "Slider", "direction": "RightToLeft", "value": 0.25 } ] } ] } ] }
  ]
})";

TEST_F(Widgets, SceneFileSetsWidgetFields) {
  Scene scene;
  skimlark::load_scene_text(scene, kScene);
  Object* play = scene.find_by_path("Canvas/Startscreen/Play");
  ASSERT_NE(play, nullptr);
  const auto& label = *play->get_component<skimlark::Label>();
  EXPECT_EQ(label.text, "Play");
  EXPECT_FLOAT_EQ(label.font_size, 36.0f);
  // The hex pair 80 is 128, so green is 128/255, about 0.502. Six digits carry no alpha, which
  // comes out as 1.
  EXPECT_EQ(label.color, (skimlark::Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
  EXPECT_EQ(play->get_component<skimlark::Button>()->size, (skimlark::Vec3{300, 84, 0}));
  const auto& slider = *scene.find_by_path("Canvas/Startscreen/Bar")->get_component<skimlark::Slider>();
  EXPECT_EQ(slider.direction, skimlark::SliderDirection::RightToLeft);
  const auto& animator = *scene.find_by_path("ball")->get_component<skimlark::Animator>();
  ASSERT_EQ(animator.states.size(), 2u);
  EXPECT_FLOAT_EQ(animator.states[1].blink, 6.0f);
}

TEST_F(Widgets, BadWidgetValuesFailWithTheirPath) {
  struct Case {
    const char* component;
    const char* expected;
  };
  // Each entry has one fault, and the expected path points at the narrowest place that shows it:
  // one element for a number out of range, the whole field for a wrong length or a bad name, and
  // the key that should have been there for a missing method. The target "x" names no object in
  // these scenes, yet the error is still about the component or method; targets are only looked up
  // on a click.
  const Case cases[] = {
      {R"({"type": "Slider", "direction": "Sideways"})", "$.objects[0].components[0].direction"},
      {R"({"type": "Label", "color": "#12345"})", "$.objects[0].components[0].color"},
      {R"({"type": "Label", "color": [1, 2, 0]})", "$.objects[0].components[0].color[1]"},
      {R"({"type": "Image", "size": [1, 2]})", "$.objects[0].components[0].size"},
      {R"({"type": "Button", "onClick": {"target": "x", "component": "Counter", "method": "Nope"}})",
       "$.objects[0].components[0].onClick.method"},
      {R"({"type": "Button", "onClick": {"target": "x", "component": "Nobody", "method": "Press"}})",
       "$.objects[0].components[0].onClick.component"},
      {R"({"type": "Button", "onClick": {"target": "x", "component": "Counter"}})",
       "$.objects[0].components[0].onClick.method"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    Scene scene;
    // The case becomes the only component of the only object, which is why the expected paths
    // share the prefix $.objects[0].components[0].
    std::string text = std::string(R"({"objects": [{"name": "o", "components": [)") + c.component + "]}]}";
    try {
      skimlark::load_scene_text(scene, text, "bad.json");
      // A load that wrongly succeeds is recorded without leaving the loop, so the remaining cases
      // still run.
      ADD_FAILURE() << "loaded";
    } catch (const skimlark::LoadError& e) {
      EXPECT_EQ(e.file(), "bad.json");
      EXPECT_EQ(e.json_path(), c.expected);
    }
  }
}

TEST_F(Widgets, ButtonHiddenWithItsScreenDoesNotFire) {
  Scene scene;
  skimlark::load_scene_text(scene, kScene);
  auto& counter = *scene.find_by_path("ball")->get_component<Counter>();
  auto& button = *scene.find_by_path("Canvas/Startscreen/Play")->get_component<skimlark::Button>();
  EXPECT_TRUE(button.click());
  EXPECT_EQ(counter.presses, 1);

  // The flag changes on the parent, not on the button's own object, so click() has to take the
  // ancestors into account. The screen is shown again before the button is disabled, so the last
  // refusal can only come from the enabled flag.
  scene.find_by_path("Canvas/Startscreen")->set_active(false);
  EXPECT_FALSE(button.click());
  scene.find_by_path("Canvas/Startscreen")->set_active(true);
  button.set_enabled(false);
  EXPECT_FALSE(button.click());
  EXPECT_EQ(counter.presses, 1);
}

TEST_F(Widgets, ButtonWithAMissingTargetLogsAnError) {
  Scene scene;
  skimlark::load_scene_text(scene, kScene);
  auto& button = *scene.find_by_path("Canvas/Startscreen/Play")->get_component<skimlark::Button>();
  // Changed after loading, which shows that the name is resolved at the click. The capture starts
  // after the load too, so the one expected line belongs to click().
  button.onClick.target = "nobody";
  skimlark::LogCapture log;
  EXPECT_FALSE(button.click());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].type, skimlark::LogType::Error);
  EXPECT_THAT(log.lines()[0].text, ::testing::HasSubstr("'nobody'"));
}

TEST_F(Widgets, AnimatorUnknownStateWarnsAndKeepsTheCurrentOne) {
  Scene scene;
  skimlark::load_scene_text(scene, kScene);
  auto& animator = *scene.find_by_path("ball")->get_component<skimlark::Animator>();
  skimlark::LogCapture log;
  animator.play("flash");
  EXPECT_EQ(animator.state, "flash");
  EXPECT_FLOAT_EQ(animator.current()->blink, 6.0f);
  animator.play("flash yellow");
  EXPECT_EQ(animator.state, "flash");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].type, skimlark::LogType::Warning);
  EXPECT_THAT(log.lines()[0].text, ::testing::HasSubstr("'flash yellow'"));

  // An animator without any states has nothing to check a name against: it takes the name as it is
  // and logs nothing, so the log still holds just the earlier warning.
  auto& plain = scene.create_object("plain").add_component<skimlark::Animator>();
  plain.play("anything");
  EXPECT_EQ(plain.state, "anything");
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(Widgets, AudioSourcePlaysUntilStoppedOrFinished) {
  Scene scene;
  auto& source = scene.create_object("jump").add_component<skimlark::AudioSource>();
  EXPECT_FALSE(source.is_playing());
  source.play();
  source.play();
  EXPECT_TRUE(source.is_playing());
  EXPECT_EQ(source.plays_requested, 2);
  source.stop();
  EXPECT_FALSE(source.is_playing());
  source.play();
  source.mark_finished();
  EXPECT_FALSE(source.is_playing());

  // Hiding the holder stops the sound; a hidden holder's source does not start.
  source.play();
  source.object().set_active(false);
  EXPECT_FALSE(source.is_playing());
  source.play();
  EXPECT_FALSE(source.is_playing());
  // Requests are counted even when the source is already playing: two at the start, one before
  // mark_finished() and one before hiding make 4. The play() on the hidden holder is not counted.
  EXPECT_EQ(source.plays_requested, 4);
}

TEST_F(Widgets, ScriptLinesDriveInputButtonsAndDump) {
  Scene scene;
  skimlark::load_scene_text(scene, kScene);
  skimlark::Runner runner(scene, 60);
  skimlark::add_world_commands(runner);
  std::istringstream script(
      "click Canvas/Startscreen/Play\n"
      "deactivate Canvas/Startscreen\n"
      "click Canvas/Startscreen/Play\n"
      "jump\n"
      "tap\n"
      "frames 1\n");
  std::ostringstream out;
  skimlark::ScriptError error = runner.run_script(script, out);
  EXPECT_EQ(error.line, 0) << error.reason;
  EXPECT_EQ(scene.find_by_path("ball")->get_component<Counter>()->presses, 1);
  EXPECT_TRUE(scene.input().button_down("Jump"));
  ASSERT_EQ(scene.input().touch_count(), 1);
  EXPECT_EQ(scene.input().touches()[0].phase, skimlark::TouchPhase::Began);

  std::ostringstream bad_out;
  std::istringstream bad("click Canvas/Nowhere\n");
  // Script lines are numbered from 1, and a path that leads to no object stops the script at its
  // line.
  EXPECT_EQ(runner.run_script(bad, bad_out).line, 1);
  // A path whose names hold spaces is every word after "click".
  std::istringstream spaced("activate Canvas/Startscreen\nclick Canvas/Startscreen/Play again\n");
  // The first script left Startscreen inactive, so it has to be activated before the click. Both
  // buttons call the same Counter, and the count goes from 1 to 2.
  EXPECT_EQ(runner.run_script(spaced, bad_out).line, 0);
  EXPECT_EQ(scene.find_by_path("ball")->get_component<Counter>()->presses, 2);

  auto dump = runner.dump();
  // The flags start false, so an object absent from the dump fails the test just as a wrong value
  // does.
  bool saw_label = false, saw_slider = false, saw_animator = false;
  for (const auto& o : dump["objects"]) {
    if (o["path"] == "Canvas/Startscreen/Play") saw_label = o["text"] == "Play";
    if (o["path"] == "Canvas/Startscreen/Bar") saw_slider = o["direction"] == "RightToLeft";
    if (o["path"] == "ball") saw_animator = o["state"] == "normal";
  }
  EXPECT_TRUE(saw_label && saw_slider && saw_animator) << dump["objects"].dump();
}

}  // namespace
