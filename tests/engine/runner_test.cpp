/*
 * Feeds text scripts to a runner and checks what they do to the frame count, game time, objects
 * and the JSON dumps. The scene comes from build_scene, whose probe components count calls and
 * append their enable and disable hooks to one static list shared by all tests. The run helper
 * sends a script through the fixture's runner and parses the printed lines back into JSON with
 * their member order kept. Tests that need a fresh frame count or another frame rate build a scene
 * and a runner of their own.
 */
#include "engine/runner.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/schema.h"
#include "engine/settings_store.h"

namespace {

using nlohmann::ordered_json;
using skimlark::Runner;

// Records its hooks and counts calls of its one method.
class RunnerProbe : public skimlark::Component {
 public:
  int presses = 0;
  std::string label;
  void Press() {
    ++presses;
    // The text ends up in the dump's log member, where a test compares it word for word.
    skimlark::default_logger().info("pressed " + name());
  }
  void Shout() { skimlark::default_logger().warning("shout from " + name()); }
  void on_enable() override { hooks().push_back("enable " + name()); }
  void on_disable() override { hooks().push_back("disable " + name()); }

  static std::vector<std::string>& hooks() {
    static std::vector<std::string> list;
    return list;
  }
  // The strings given here are the names that scripts use. The message for an unknown method lists
  // them as "(methods: Press, Shout)" and a test expects that text, so a method added here changes
  // it.
  static void describe(skimlark::SchemaBuilder<RunnerProbe>& s) {
    s.field("presses", &RunnerProbe::presses).field("label", &RunnerProbe::label);
    s.method("Press", &RunnerProbe::Press).method("Shout", &RunnerProbe::Shout);
  }
};

// Canvas/Start Button and ball, each with a Probe, and the template "blue wall".
void build_scene(skimlark::Scene& scene) {
  // Creation order fixes the indices in a dump: Canvas is objects[0], Start Button objects[1] and
  // ball objects[2].
  skimlark::Object& canvas = scene.create_object("Canvas");
  skimlark::Object& button = scene.create_object("Start Button", &canvas);
  // These values are exact in a float, so the dump can be compared with 1.5 and 2.0 without a
  // tolerance.
  button.transform().local_position = {1.5f, 2.0f, 0.0f};
  button.transform().local_scale = {2.0f, 2.0f, 1.0f};
  button.add_component<RunnerProbe>().label = "start";
  skimlark::Object& ball = scene.create_object("ball");
  ball.set_tag("Player");
  ball.transform().local_position = {0.0f, 10.0f, 0.0f};
  ball.add_component<RunnerProbe>();
  skimlark::Object& wall = scene.create_template("blue wall");
  wall.set_tag("wallb");
  wall.add_component<RunnerProbe>();
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name registered here, not the class name, is the middle part of a call such as
    // ball.Probe.Press.
    skimlark::register_component<RunnerProbe>("Probe");
    scene.set_platform(platform);
    build_scene(scene);
    // Cleared only after the scene is built, so hooks from building it or from an earlier test do
    // not count.
    RunnerProbe::hooks().clear();
  }
  // Runs `script`; returns the dump lines printed, parsed.
  std::vector<ordered_json> run(const std::string& script, skimlark::ScriptError* error = nullptr) {
    std::istringstream in(script);
    std::ostringstream out;
    skimlark::ScriptError result = runner.run_script(in, out);
    // A result line of 0 means the script ran to its end. Without an error pointer a script error
    // fails the test; with one the caller judges the result.
    if (error)
      *error = result;
    else
      EXPECT_EQ(result.line, 0) << result.reason;
    std::vector<ordered_json> dumps;
    std::istringstream lines(out.str());
    // A dump is printed as one line of JSON, and any other printed line would make the parser
    // throw.
    for (std::string line; std::getline(lines, line);) dumps.push_back(ordered_json::parse(line));
    return dumps;
  }
  // The path must name an object that has a probe, since neither lookup is checked for null.
  RunnerProbe& probe(const char* path) { return *scene.find_by_path(path)->get_component<RunnerProbe>(); }

  // Members are destroyed in reverse order, so the runner goes before the scene it works on, and
  // the scene before the platform it was given.
  skimlark::Platform platform;
  skimlark::Scene scene;
  Runner runner{scene, 60};
};

// One day at 60 frames per second is 86400 * 60 = 5184000 frames, so "frames 5184001" is one too
// many. A call without dots goes to the game controller and one with two dots names object,
// component and method; "Press.Probe" has one dot and fits neither form.
TEST_F(RunnerTest, BadLinesStopTheScriptWithTheirLineNumber) {
  const struct {
    const char* line;
    const char* reason_part;
  } cases[] = {
      {"jmup", "unknown command 'jmup'"},
      {"frames", "frames N"},
      {"frames -1", "frames N"},
      {"frames 2x", "frames N"},
      {"frames 1 2", "frames N"},
      {"wait", "wait SECONDS"},
      {"wait -0.5", "wait SECONDS"},
      {"wait nan", "wait SECONDS"},
      {"wait inf", "wait SECONDS"},
      {"wait 1e308", "wait takes at most a day of game time (86400 seconds): wait SECONDS"},
      {"wait 86400.5", "at most a day"},
      {"frames 5184001", "frames takes at most a day of frames (5184000 at this frame rate): frames N"},
      {"dump now", "dump takes nothing"},
      {"call", "OBJECT.Component.METHOD"},
      {"call Press", "no game controller"},
      {"call Press.Probe", "OBJECT.Component.METHOD"},
      {"call Nowhere.Probe.Press", "no object at path 'Nowhere'"},
      {"call blue wall.Probe.Press", "'blue wall' is a template"},
      {"call ball.Label.Press", "object 'ball' has no component 'Label'"},
      {"call ball.Probe.Jump", "has no method 'Jump' (methods: Press, Shout)"},
      {"activate", "no object at path ''"},
      {"activate Canvas/Nowhere", "no object at path 'Canvas/Nowhere'"},
      {"deactivate blue wall", "'blue wall' is a template"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    skimlark::Scene scene_for_case;
    build_scene(scene_for_case);
    Runner r(scene_for_case, 60);
    std::istringstream in("frames 1\n  # a comment line\n\nframes 2 # trailing comment\n" +
                          std::string(c.line) + "\nframes 5\n");
    std::ostringstream out;
    skimlark::ScriptError error = r.run_script(in, out);
    EXPECT_EQ(error.line, 5);
    EXPECT_NE(error.reason.find(c.reason_part), std::string::npos) << error.reason;
    EXPECT_EQ(scene_for_case.time().frame, 3u) << "lines after the bad one must not run";
  }
}

// Old Mac line ends (a lone CR) end lines like LF and CRLF do, and count as lines.
TEST_F(RunnerTest, EveryLineEndEndsALine) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    skimlark::Scene scene_for_case;
    build_scene(scene_for_case);
    Runner r(scene_for_case, 60);
    const std::string e(end);
    std::istringstream in("frames 1" + e + "# comment" + e + "frames 2" + e + "jmup" + e + "frames 5" + e);
    std::ostringstream out;
    const skimlark::ScriptError error = r.run_script(in, out);
    EXPECT_EQ(error.line, 4);
    EXPECT_EQ(scene_for_case.time().frame, 3u);
  }
}

// A wait that is not a whole number of frames rounds up: 0.01 s at 60 fps is 0.6 of a frame and
// runs 1. Where the frame time has no exact binary form, as at 7 fps or over 10000 frames at 50
// fps, rounding must not add or drop a frame.
TEST_F(RunnerTest, WaitRunsTheFramesThatGameTimeTakes) {
  const struct {
    int fps;
    double seconds;
    std::uint64_t frames;
  } cases[] = {
      {60, 1.0, 60},      {60, 0.5, 30}, {60, 0.0, 0},    {60, 0.01, 1}, {50, 1.0, 50},
      {50, 200.0, 10000}, {30, 2.5, 75}, {144, 1.0, 144}, {7, 1.0, 7},
  };
  for (const auto& c : cases) {
    skimlark::Scene s;
    Runner r(s, c.fps);
    std::ostringstream out;
    ASSERT_EQ(r.run_line("wait " + std::to_string(c.seconds), out), "");
    EXPECT_EQ(s.time().frame, c.frames) << c.fps << " fps, wait " << c.seconds;
    // The small tolerance allows for rounding in the summed frame times.
    EXPECT_GE(s.time().game, c.seconds - 1e-4);
  }
}

// The wait is counted in frames, 0.5 * 60 = 30. A loop that waited for game time to advance would
// never end with a time scale of 0.
TEST_F(RunnerTest, WaitWhileGameTimeIsStoppedStillEnds) {
  scene.time().time_scale = 0.0f;
  run("wait 0.5");
  EXPECT_EQ(scene.time().frame, 30u);
  EXPECT_EQ(scene.time().game, 0.0);
}

// 30 frames at 60 fps make 0.5 s, the wait adds 1 s, and "frames 0" leaves the time at 1.5.
TEST_F(RunnerTest, FramesAndDumpTime) {
  auto dumps = run("frames 30\ndump\nwait 1\ndump\nframes 0\ndump\n");
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_EQ(dumps[0]["time"], 0.5);
  EXPECT_EQ(dumps[1]["time"], 1.5);
  EXPECT_EQ(dumps[2]["time"], 1.5);
}

TEST_F(RunnerTest, CallRunsRegisteredMethods) {
  // The object path may contain spaces, and the last line runs although no line end follows it.
  run("call Canvas/Start Button.Probe.Press\ncall Canvas/Start Button.Probe.Press\ncall ball.Probe.Press");
  EXPECT_EQ(probe("Canvas/Start Button").presses, 2);
  EXPECT_EQ(probe("ball").presses, 1);

  // The controller is given as a function that finds the component, and a call without dots goes
  // to what it returns.
  runner.set_controller([this] { return &probe("ball"); });
  run("call Press");
  EXPECT_EQ(probe("ball").presses, 2);
}

TEST_F(RunnerTest, ActivateAndDeactivateShowAndHideWithTheirHooks) {
  RunnerProbe::hooks().clear();
  auto dumps = run("deactivate Canvas\ndump\nactivate Canvas\ndeactivate Canvas/Start Button\ndump\n");
  // Canvas has no probe, so the first two entries show that hiding and showing a parent reaches
  // its child.
  EXPECT_EQ(RunnerProbe::hooks(), (std::vector<std::string>{"disable Start Button", "enable Start Button",
                                                            "disable Start Button"}));
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0]["objects"][0]["active"], false);
  // Start Button was not switched off itself here; the dump reports it inactive because its parent
  // is.
  EXPECT_EQ(dumps[0]["objects"][1]["active"], false);
  EXPECT_EQ(dumps[1]["objects"][0]["active"], true);
  EXPECT_EQ(dumps[1]["objects"][1]["active"], false);
}

TEST_F(RunnerTest, DumpDescribesObjectsSettingsAndNewLogLines) {
  scene.settings().set_int("totalcoins", 120);
  scene.settings().set_string("PlayDate", "2024-01-01T00:00:00");
  // Canvas has no probe and so gets no label member.
  runner.add_object_details([](const skimlark::Object& o, ordered_json& entry) {
    if (auto* p = o.get_component<RunnerProbe>()) entry["label"] = p->label;
  });
  auto dumps =
      run("call ball.Probe.Press\ncall ball.Probe.Shout\ndump\ncall Canvas/Start Button.Probe.Press\ndump\n");
  ASSERT_EQ(dumps.size(), 2u);
  const ordered_json& first = dumps[0];
  // Comparing ordered_json objects also compares member order, so PlayDate must come first
  // although it was set second.
  EXPECT_EQ(first["settings"], (ordered_json{{"PlayDate", "2024-01-01T00:00:00"}, {"totalcoins", 120}}));
  ASSERT_EQ(first["objects"].size(), 3u) << "templates are not scene objects";
  EXPECT_EQ(first["objects"][1], (ordered_json{{"name", "Start Button"},
                                               {"path", "Canvas/Start Button"},
                                               {"tag", "Untagged"},
                                               {"active", true},
                                               {"position", {1.5, 2.0, 0.0}},
                                               {"scale", {2.0, 2.0, 1.0}},
                                               {"label", "start"}}));
  EXPECT_EQ(first["objects"][2]["tag"], "Player");
  EXPECT_EQ(first["log"], (ordered_json::parse(R"([{"type": "info", "text": "pressed ball"},
                                                  {"type": "warning", "text": "shout from ball"}])")));
  // A dump holds only the log lines since the previous one, so the two lines from ball do not
  // appear again.
  EXPECT_EQ(dumps[1]["log"], (ordered_json::parse(R"([{"type": "info", "text": "pressed Start Button"}])")));
}

// Sections are sorted by their number, and equal numbers keep the order of adding, so "second"
// precedes "fields" at 100. The built-in settings fall between 100 and 250, objects between 250
// and 950, and log after 950.
TEST_F(RunnerTest, DumpMembersKeepTheirOrderWhateverOrderTheyWereAdded) {
  auto constant = [](int v) { return [v](Runner&) { return ordered_json(v); }; };
  runner.add_dump_section("late", 950, constant(1));
  runner.add_dump_section("second", 100, constant(2));
  runner.add_dump_section("fields", 100, constant(3));
  runner.add_dump_section("between", 250, constant(4));
  runner.add_dump_section("second", 100, constant(7));  // replaces, keeps its place
  ordered_json dump = runner.dump();
  std::vector<std::string> keys;
  for (const auto& item : dump.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"time", "second", "fields", "settings", "between", "objects",
                                            "late", "log"}));
  EXPECT_EQ(dump["second"], 7);
}

TEST_F(RunnerTest, SameScriptGivesTheSameDumps) {
  const std::string script = "frames 10\ncall ball.Probe.Press\nwait 0.25\ndump\n";
  auto first = run(script);
  skimlark::Scene other;
  build_scene(other);
  Runner again(other, 60);
  std::istringstream in(script);
  std::ostringstream out;
  again.run_script(in, out);
  // Comparing the text makes member order and number format count as well as the values.
  EXPECT_EQ(first.at(0).dump(), ordered_json::parse(out.str()).dump());
}

TEST_F(RunnerTest, LocalClockFollowsGameTime) {
  const skimlark::LocalDateTime injected{2001, 1, 1, 0, 0, 0};
  platform.local_now = [injected] { return injected; };
  {
    Runner clocked(scene, 10);
    // With 10 frames per second, 2.5 s is 25 frames. From 23:59:58 that passes midnight and the
    // year's end by half a second, which to_string does not show.
    clocked.start_local_clock(skimlark::LocalDateTime{2024, 12, 31, 23, 59, 58});
    EXPECT_EQ(platform.local_now().to_string(), "2024-12-31T23:59:58");
    std::ostringstream out;
    clocked.run_line("wait 2.5", out);
    EXPECT_EQ(platform.local_now().to_string(), "2025-01-01T00:00:00");
  }
  // The runner gives the clock back when it goes away.
  EXPECT_EQ(platform.local_now(), injected);
}

}  // namespace
