// The desktop window of skimlark, run as a child process: under Xvfb it saves a screenshot that
// must show what the layout promises; without a display it says so in one line.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/backend/png.h"
#include "engine/canvas.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using skimlark::PixelRect;
using skimlark::backend::RgbaImage;

constexpr const char* kScene = R"({
  "objects": [
    { "name": "Camera", "position": [2, 6, -10],
      "components": [ { "type": "Camera", "view_height": 12, "background": "#102030" } ] },
    { "name": "Ball", "position": [0, 6, 0],
      "components": [ { "type": "ShapeRenderer", "shape": "Circle", "color": [1, 0, 0, 1], "size": [2, 2, 0] } ] },
    { "name": "Canvas", "children": [
      { "name": "Title", "position": [0, 300, 0],
        "components": [ { "type": "Label", "text": "SKIMLARK", "font_size": 64, "color": [1, 1, 1, 1] } ] } ] }
  ]
})";

// Pixels of a canvas-unit box (centre and half size in canvas pixels, y down) that pass `test`.
template <class Test>
int count_pixels(const RgbaImage& image, const PixelRect& view, float cx, float cy, float half_w,
                 float half_h, Test test) {
  const float scale = view.w / 540.0f;
  int hits = 0;
  for (int y = static_cast<int>(view.y + (cy - half_h) * scale); y < view.y + (cy + half_h) * scale; ++y)
    for (int x = static_cast<int>(view.x + (cx - half_w) * scale); x < view.x + (cx + half_w) * scale; ++x)
      if (x >= 0 && y >= 0 && x < image.width && y < image.height && test(image.at(x, y))) ++hits;
  return hits;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(dir / "scene.json") << kScene; }
  test_support::TempDir dir;
};

TEST_F(Window, WithoutADisplayItSaysSoInOneLine) {
  auto r = test_support::run_child(
      {SKIMLARK_BINARY, "--scene", (dir / "scene.json").string(), "--data-dir", (dir / "data").string()},
      dir.path(), "",
      {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));  // nothing was opened or written
}

TEST_F(Window, ScreenshotShowsTheSceneWhereTheLayoutPutsIt) {
  if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const auto shot = dir / "shot.png";
  auto r = test_support::run_child({"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
                                    SKIMLARK_BINARY, "--scene", (dir / "scene.json").string(), "--data-dir",
                                    (dir / "data").string(), "--frames", "3", "--screenshot", shot.string()},
                                   dir.path(), "",
                                   // No sound card under test; the X and audio libraries' own leaks are
                                   // not ours to report.
                                   {{"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  RgbaImage image;
  ASSERT_EQ(skimlark::backend::read_png(shot, image), "");

  const PixelRect view =
      skimlark::letterbox(540, 960, static_cast<float>(image.width), static_cast<float>(image.height));
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4)
    colours.insert(image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2]);
  EXPECT_GT(colours.size(), 3u) << "the screenshot is blank";

  auto white = [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
  auto red = [](const std::uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
  auto background = [](const std::uint8_t* p) {
    return std::abs(p[0] - 0x10) <= 2 && std::abs(p[1] - 0x20) <= 2 && std::abs(p[2] - 0x30) <= 2;
  };
  // The label is centred 300 canvas units above the middle of the 540 x 960 canvas.
  EXPECT_GT(count_pixels(image, view, 270, 180, 120, 24, white), 200);
  EXPECT_EQ(count_pixels(image, view, 270, 780, 120, 24, white), 0);
  // The ball, 2 world units left of the camera at 80 pixels a unit.
  EXPECT_GT(count_pixels(image, view, 110, 480, 20, 20, red), 1000 * view.w / 540);
  EXPECT_EQ(count_pixels(image, view, 430, 480, 20, 20, red), 0);
  EXPECT_GT(count_pixels(image, view, 500, 900, 10, 10, background), 300 * view.w / 540);
}

}  // namespace

namespace {

// A script in the window: presses go through the window's own events, screenshot lines save
// the picture as drawn, and a headless run refuses the screenshot line.
TEST_F(Window, ScriptRunsInTheWindowWithPressesAndScreenshots) {
  if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string script =
      "frames 1\n"
      "screenshot " +
      (dir / "instructions.png").string() +
      "\n"
      "press Canvas/howtoplay/How to play OK\n"
      "release\n"
      "frames 20\n"  // past the screens' fade
      "screenshot " +
      (dir / "start.png").string() +
      "\n"
      "dump\n";
  test_support::write_file(dir / "script.txt", script);
  auto r = test_support::run_child(
      {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", SKIMLARK_BINARY, "--data-dir",
       (dir / "data").string(), "--now", "2026-01-05T10:00:00", "--seed", "1", (dir / "script.txt").string()},
      dir.path(), "", {{"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto dump = nlohmann::json::parse(r.out);
  for (const auto& o : dump["objects"])
    if (o["path"] == "Canvas/howtoplay") {
      EXPECT_EQ(o["active"], false) << "the press did not reach the button";
    }
  RgbaImage before, after;
  ASSERT_EQ(skimlark::backend::read_png(dir / "instructions.png", before), "");
  ASSERT_EQ(skimlark::backend::read_png(dir / "start.png", after), "");
  EXPECT_NE(before.pixels, after.pixels);

  auto headless = test_support::run_child(
      {SKIMLARK_BINARY, "--headless", "--data-dir", (dir / "data2").string(), (dir / "script.txt").string()},
      dir.path());
  EXPECT_EQ(headless.exit_code, 2);
  EXPECT_NE(headless.err.find("script.txt:2: screenshot"), std::string::npos) << headless.err;
}

// Escape quits the window, as its close button does; what was saved stays saved.
TEST_F(Window, EscapeQuits) {
  if (!std::filesystem::exists("/usr/bin/xvfb-run") || !std::filesystem::exists("/usr/bin/xdotool"))
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  test_support::write_file(
      dir / "play.sh",
      "timeout 20 \"$1\" --data-dir \"$2\" --now 2026-01-05T10:00:00 & pid=$!\n"
      "for i in $(seq 100); do xdotool search --name Skimlark >/dev/null 2>&1 && break; "
      "sleep 0.1; done\n"
      "sleep 0.5; xdotool windowfocus --sync \"$(xdotool search --name Skimlark | head -1)\"\n"
      "xdotool key Escape\n"
      "wait $pid\n");
  auto r = test_support::run_child({"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "/bin/sh",
                                    (dir / "play.sh").string(), SKIMLARK_BINARY, (dir / "data").string()},
                                   dir.path(), "",
                                   {{"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "settings.sqlite"));
}

}  // namespace
