// The game in its window under Xvfb: the start screen, and a round in progress. The pictures are
// checked for what the scene promises (the README's pictures come from scripts/screenshots).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/backend/png.h"
#include "engine/canvas.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::backend::RgbaImage;
using json = nlohmann::ordered_json;

json* find_object(json& objects, const std::string& name) {
  for (json& o : objects) {
    if (o["name"] == name) return &o;
    if (o.contains("children"))
      if (json* found = find_object(o["children"], name)) return found;
  }
  return nullptr;
}

// Pixels of the whole picture that pass `test`.
int count_pixels(const RgbaImage& image, const std::function<bool(const std::uint8_t*)>& test) {
  int hits = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) hits += test(image.at(x, y)) ? 1 : 0;
  return hits;
}

bool near(const std::uint8_t* p, int r, int g, int b) {
  return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
}

class GameScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    // A player who has seen the instructions: the start screen comes up.
    auto r =
        test_support::run_child({SKIMLARK_BINARY, "--headless", "--data-dir", (dir / "data").string(), "-"},
                                dir.path(), "frames 1\ncall Howtoplay\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  RgbaImage shoot(const fs::path& scene, int frames, const std::string& name) {
    const fs::path shot = dir / name;
    auto r = test_support::run_child(
        {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", SKIMLARK_BINARY, "--scene",
         scene.string(), "--data-dir", (dir / "data").string(), "--seed", "1", "--frames",
         std::to_string(frames), "--screenshot", shot.string()},
        dir.path(), "", {{"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    RgbaImage image;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(engine::backend::read_png(shot, image), "");
    return image;
  }

  test_support::TempDir dir;
};

const fs::path kGameScene = fs::path(SKIMLARK_SOURCE_DIR) / "assets/scenes/game.json";

TEST_F(GameScreenshot, StartScreen) {
  // 1.5 seconds: before the daily reward's screen comes up.
  const RgbaImage image = shoot(kGameScene, 90, "start-screen.png");
  ASSERT_GT(image.width, 0);
  // The gold title and the green Play button (shaded, so by hue).
  EXPECT_GT(count_pixels(image, [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 170 && p[2] < 110; }),
            500);
  EXPECT_GT(count_pixels(image, [](const std::uint8_t* p) { return p[1] > p[0] + 60 && p[1] > p[2] + 20; }),
            5000);
}

TEST_F(GameScreenshot, RoundInProgress) {
  // The game scene with the start button pressed at once and the ball held still, so that the
  // second round (the first always restarts itself) has walls on their way.
  json scene = json::parse(std::ifstream(kGameScene));
  json& objects = scene["objects"];
  json* ball = find_object(objects, "ball");
  ASSERT_NE(ball, nullptr);
  for (json& c : (*ball)["components"])
    if (c["type"] == "move") {
      c["gamestart"] = true;
      c["Startscreen"] = "@Stand-in screen";
      c["dailyrewardscreen"] = "@Stand-in screen";  // the day's offer stays out of the picture
      c["play"] = "@Stand-in body";
    }
  (*find_object(objects, "Startscreen"))["active"] = false;
  (*find_object(objects, "mainscreen"))["active"] = true;
  objects.push_back({{"name", "Stand-in screen"}});
  objects.push_back(
      {{"name", "Stand-in body"}, {"components", {{{"type", "Rigidbody"}, {"use_gravity", false}}}}});
  std::ofstream(dir / "round.json") << scene.dump();

  const RgbaImage image = shoot(dir / "round.json", 520, "round.png");
  ASSERT_GT(image.width, 0);
  // Blue walls in the field, the white ball, the score label.
  EXPECT_GT(count_pixels(image, [](const std::uint8_t* p) { return p[2] > 200 && p[2] > p[0] + 90; }), 300);
  EXPECT_GT(count_pixels(image, [](const std::uint8_t* p) { return near(p, 242, 242, 255); }), 100);
}

}  // namespace
