// Every screen of the game in its window under Xvfb, reached by presses in window scripts: a
// first launch played through every screen (tests/app/data/every_screen.script), the rating
// prompt at the fifth start-up, and the localization demo left to right and right to left. Each
// picture is checked for what its screen shows, and for what must not show through it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/backend/png.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using skimlark::backend::RgbaImage;

// What a pixel of a widget's colour looks like as the window draws it (shaded, so by hue).
using Hue = bool (*)(const std::uint8_t* p);
bool green(const std::uint8_t* p) { return p[1] > p[0] + 60 && p[1] > p[2] + 20; }
bool purple(const std::uint8_t* p) { return p[2] > p[1] + 80 && p[0] > p[1] + 20 && p[2] > 150; }
bool blue(const std::uint8_t* p) { return p[2] > 200 && p[2] > p[0] + 90; }
bool orange(const std::uint8_t* p) { return p[0] > 200 && p[1] > 100 && p[1] < 175 && p[2] < 100; }
bool pink(const std::uint8_t* p) { return p[0] > 190 && p[1] < 140 && p[2] > 120 && p[2] < 200; }
bool yellow(const std::uint8_t* p) { return p[0] > 170 && p[1] > 130 && p[2] < 70; }
bool banner(const std::uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 225 && p[0] < 250; }
bool video(const std::uint8_t* p) { return p[2] > 130 && p[2] < 200 && p[0] < 80 && p[1] > 60 && p[1] < 120; }
bool gold(const std::uint8_t* p) { return p[0] > 220 && p[1] > 160 && p[2] < 110; }

// Pixels of `hue` in the columns [from, to) of the picture, as fractions of its width.
int count(const RgbaImage& image, Hue hue, float from = 0, float to = 1) {
  int hits = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = static_cast<int>(from * image.width); x < static_cast<int>(to * image.width); ++x)
      hits += hue(image.at(x, y)) ? 1 : 0;
  return hits;
}

class GameScreenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists("/usr/bin/xvfb-run")) return;
    shots_ = new test_support::TempDir;
    const fs::path dir = shots_->path();
    fs::create_directory(dir / "docs");
    ok_ = window(fs::path(SKIMLARK_SOURCE_DIR) / "tests/app/data/every_screen.script",
                 {"--now", "2026-03-01T10:00:00"});
    // The rating prompt comes up at the fifth start-up on the same data directory.
    for (const char* day : {"2026-03-02T10:00:00", "2026-03-03T10:00:00", "2026-03-04T10:00:00"})
      ok_ = ok_ && test_support::run_child({SKIMLARK_BINARY, "--headless", "--data-dir",
                                            (dir / "data").string(), "--now", day, "-"},
                                           dir, "frames 1\n")
                           .exit_code == 0;
    test_support::write_file(dir / "rating.script", "wait 0.5\nscreenshot docs/rating.png\n");
    ok_ = ok_ && window(dir / "rating.script", {"--now", "2026-03-05T10:00:00"});
    test_support::write_file(dir / "demo.script",
                             "wait 0.5\nscreenshot docs/localization-en.png\npress Canvas/Arabic\nrelease\n"
                             "wait 0.5\nscreenshot docs/localization-ar.png\n");
    ok_ = ok_ && window(dir / "demo.script",
                        {"--scene",
                         (fs::path(SKIMLARK_SOURCE_DIR) / "assets/scenes/localization_demo.json").string(),
                         "--data-dir", (dir / "demo").string()});
  }
  static void TearDownTestSuite() {
    delete shots_;
    shots_ = nullptr;
  }
  void SetUp() override {
    if (!shots_) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_TRUE(ok_) << errors_;
  }

  // Runs `script` in the window from the shots folder (its pictures land in docs/ there).
  static bool window(const fs::path& script, std::vector<std::string> options) {
    std::vector<std::string> argv = {"/usr/bin/env",
                                     "-C",
                                     shots_->path().string(),
                                     "/usr/bin/xvfb-run",
                                     "-a",
                                     "-s",
                                     "-screen 0 1280x1024x24",
                                     SKIMLARK_BINARY,
                                     "--seed",
                                     "1",
                                     "--data-dir",
                                     (shots_->path() / "data").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(script.string());
    auto r = test_support::run_child(argv, shots_->path(), "",
                                     {{"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    if (r.exit_code != 0) errors_ += script.string() + ": " + r.err + "\n";
    return r.exit_code == 0;
  }

  static RgbaImage shot(const std::string& name) {
    RgbaImage image;
    EXPECT_EQ(skimlark::backend::read_png(shots_->path() / "docs" / name, image), "") << name;
    return image;
  }

  static test_support::TempDir* shots_;
  static bool ok_;
  static std::string errors_;
};

test_support::TempDir* GameScreenshot::shots_ = nullptr;
bool GameScreenshot::ok_ = false;
std::string GameScreenshot::errors_;

// A hue a picture must show (at least `least` pixels), or must not (fewer than -`least`: the
// edges of texts and shadows come near many hues).
struct Expect {
  const char* name;
  Hue hue;
  int least;
};

// One test, as taking the pictures is the slow part.
TEST_F(GameScreenshot, EveryScreenShowsItselfAndNothingUnderIt) {
  const Expect kGreen{"green", green, 3000}, kNoGreen{"green", green, -300}, kPurple{"purple", purple, 3000},
      kNoPurple{"purple", purple, -300}, kBlue{"blue", blue, 3000}, kNoBlue{"blue", blue, -300},
      kOrange{"orange", orange, 3000}, kBanner{"banner", banner, 3000}, kNoBanner{"banner", banner, -1500};
  const std::map<std::string, std::vector<Expect>> pictures = {
      // The instructions cover the start screen's buttons.
      {"instructions.png", {kGreen, kNoBlue, kNoPurple}},
      // The day's offer over the start screen, none of whose buttons shows through.
      {"daily-reward.png", {kGreen, kPurple, kNoBlue, kBanner}},
      {"start-screen.png", {kGreen, kBlue, kPurple, kBanner}},
      {"store.png", {{"yellow", yellow, 3000}, {"pink", pink, 3000}, kOrange, kBlue}},
      {"options.png", {kBlue, kNoGreen, kNoPurple}},
      // The advert covers everything, the banner too.
      {"advert.png", {{"video", video, 30000}, kNoBanner, kNoGreen, kNoPurple}},
      {"round.png", {{"walls", blue, 300}, kNoPurple}},
      // The end screen with both ways to continue, and no walls of the round behind it.
      {"end-screen.png", {kOrange, kPurple, kGreen}},
      {"rating.png", {kGreen, kNoBlue, kNoPurple}},
  };
  for (const auto& [name, expects] : pictures) {
    const RgbaImage image = shot(name);
    ASSERT_GT(image.width, 0) << name;
    for (const Expect& e : expects) {
      const int n = count(image, e.hue);
      if (e.least < 0)
        EXPECT_LT(n, -e.least) << name << " shows " << e.name << " it must not";
      else
        EXPECT_GE(n, e.least) << name << " lacks " << e.name;
    }
  }

  // The localization demo: the arrow's head points to the reading direction.
  const RgbaImage en = shot("localization-en.png");
  const RgbaImage ar = shot("localization-ar.png");
  ASSERT_GT(en.width, 0);
  ASSERT_GT(ar.width, 0);
  // More gold right of centre in English, left of it in Arabic.
  EXPECT_GT(count(en, gold, 0.5f, 1), count(en, gold, 0, 0.5f) + 200);
  EXPECT_GT(count(ar, gold, 0, 0.5f), count(ar, gold, 0.5f, 1) + 200);
  // Six locale buttons on the canvas.
  EXPECT_GT(count(en, blue), 6 * 10000);
}

}  // namespace
