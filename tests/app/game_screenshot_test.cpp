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
using engine::backend::RgbaImage;

struct Rgb {
  int r, g, b;
};

// Colours of the scene's widgets as the window draws them.
const Rgb kGreen{51, 184, 115}, kPurple{128, 84, 217}, kBlue{56, 140, 242}, kOrange{242, 140, 51},
    kYellow{204, 166, 26}, kPink{217, 97, 158}, kBanner{237, 237, 247}, kVideo{46, 87, 158}, kSkip{76, 76, 87},
    kGrey{84, 92, 122}, kWall{64, 140, 255}, kBall{242, 242, 255}, kGold{255, 204, 64};

// Pixels near `c` in the columns [from, to) of the picture, as fractions of its width.
int count(const RgbaImage& image, Rgb c, float from = 0, float to = 1) {
  int hits = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = static_cast<int>(from * image.width); x < static_cast<int>(to * image.width); ++x) {
      const std::uint8_t* p = image.at(x, y);
      hits += std::abs(p[0] - c.r) < 12 && std::abs(p[1] - c.g) < 12 && std::abs(p[2] - c.b) < 12 ? 1 : 0;
    }
  return hits;
}

// Whether the canvas rectangle [x0, x1) x [y0, y1) of the picture is one colour: nothing of a
// screen underneath shows through there.
bool plain(const RgbaImage& image, float x0, float y0, float x1, float y1) {
  const float scale = static_cast<float>(image.width) / 540.0f;
  const std::uint8_t* first = image.at(static_cast<int>(x0 * scale), static_cast<int>(y0 * scale));
  for (int y = static_cast<int>(y0 * scale); y < static_cast<int>(y1 * scale); ++y)
    for (int x = static_cast<int>(x0 * scale); x < static_cast<int>(x1 * scale); ++x) {
      const std::uint8_t* p = image.at(x, y);
      if (std::abs(p[0] - first[0]) > 2 || std::abs(p[1] - first[1]) > 2 || std::abs(p[2] - first[2]) > 2)
        return false;
    }
  return true;
}

class GameScreenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists("/usr/bin/xvfb-run")) return;
    shots_ = new test_support::TempDir;
    const fs::path dir = shots_->path();
    fs::create_directory(dir / "docs");
    ok_ = window(fs::path(SKIMLARK_SOURCE_DIR) / "tests/app/data/every_screen.script", {"--now", "2026-03-01T10:00:00"});
    // The rating prompt comes up at the fifth start-up on the same data directory.
    for (const char* day : {"2026-03-02T10:00:00", "2026-03-03T10:00:00", "2026-03-04T10:00:00"})
      ok_ = ok_ && test_support::run_child({SKIMLARK_BINARY, "--headless", "--data-dir", (dir / "data").string(),
                                            "--now", day, "-"},
                                           dir, "frames 1\n")
                           .exit_code == 0;
    test_support::write_file(dir / "rating.script", "frames 2\nscreenshot docs/rating.png\n");
    ok_ = ok_ && window(dir / "rating.script", {"--now", "2026-03-05T10:00:00"});
    test_support::write_file(dir / "demo.script",
                             "frames 2\nscreenshot docs/localization-en.png\npress Canvas/Arabic\nrelease\n"
                             "frames 2\nscreenshot docs/localization-ar.png\n");
    ok_ = ok_ && window(dir / "demo.script",
                        {"--scene", std::string(SKIMLARK_SOURCE_DIR) + "/assets/scenes/localization_demo.json",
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
    std::vector<std::string> argv = {"/usr/bin/env", "-C", shots_->path().string(), "/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", SKIMLARK_BINARY,
                                     "--seed", "1", "--data-dir", (shots_->path() / "data").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(script.string());
    auto r = test_support::run_child(argv, shots_->path(), "",
                                     {{"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    if (r.exit_code != 0) errors_ += script.string() + ": " + r.err + "\n";
    return r.exit_code == 0;
  }

  static RgbaImage shot(const std::string& name) {
    RgbaImage image;
    EXPECT_EQ(engine::backend::read_png(shots_->path() / "docs" / name, image), "") << name;
    return image;
  }

  static test_support::TempDir* shots_;
  static bool ok_;
  static std::string errors_;
};

test_support::TempDir* GameScreenshot::shots_ = nullptr;
bool GameScreenshot::ok_ = false;
std::string GameScreenshot::errors_;

// A colour a picture must show (at least `least` pixels), or must not (fewer than `least` for a
// negative `least`: text edges come near many colours).
struct Expect {
  Rgb colour;
  int least;
};

TEST_F(GameScreenshot, EveryScreenShowsItselfAndNothingUnderIt) {
  const std::map<std::string, std::vector<Expect>> pictures = {
      // The instructions cover the start screen's buttons.
      {"instructions.png", {{kGreen, 3000}, {kBlue, -100}, {kPurple, -100}}},
      // The day's offer, with no ghost of the start screen's buttons between its own.
      {"daily-reward.png", {{kGreen, 3000}, {kPurple, 3000}, {kBlue, -100}, {kBanner, 3000}}},
      {"start-screen.png", {{kGreen, 3000}, {kBlue, 3000}, {kPurple, 3000}, {kBanner, 3000}}},
      {"store.png", {{kYellow, 3000}, {kPink, 3000}, {kOrange, 3000}, {kGreen, -100}}},
      {"options.png", {{kBlue, 3000}, {kGreen, -100}, {kPurple, -100}}},
      // The advert covers everything, the banner too; its Skip control is there.
      {"advert.png", {{kVideo, 30000}, {kSkip, 1000}, {kBanner, -1000}, {kGreen, -100}}},
      {"round.png", {{kWall, 300}, {kBall, 100}, {kGreen, -100}}},
      // The end screen with both ways to continue, and no round going on behind it.
      {"end-screen.png", {{kOrange, 3000}, {kPurple, 3000}, {kWall, -100}}},
      {"rating.png", {{kGreen, 3000}, {kGrey, 3000}, {kBlue, -100}}},
  };
  for (const auto& [name, expects] : pictures) {
    const RgbaImage image = shot(name);
    ASSERT_GT(image.width, 0) << name;
    for (const Expect& e : expects) {
      const int n = count(image, e.colour);
      if (e.least < 0)
        EXPECT_LT(n, -e.least) << name << " shows a colour it must not: " << e.colour.r << "," << e.colour.g << ","
                        << e.colour.b;
      else
        EXPECT_GE(n, e.least) << name << " lacks " << e.colour.r << "," << e.colour.g << "," << e.colour.b;
    }
  }
}

TEST_F(GameScreenshot, ScreensAreOpaque) {
  // Between the day's offer's two buttons, where the start screen's Play lies beneath.
  EXPECT_TRUE(plain(shot("daily-reward.png"), 130, 520, 410, 540));
  // Below the end screen's buttons, where the ground and the walls of the round lie beneath.
  EXPECT_TRUE(plain(shot("end-screen.png"), 20, 760, 520, 850));
  // The store over the start screen's Play and Store buttons.
  EXPECT_TRUE(plain(shot("store.png"), 20, 560, 520, 580));
}

TEST_F(GameScreenshot, LocalizationDemoMirrorsItsPictureForRightToLeft) {
  const RgbaImage en = shot("localization-en.png");
  const RgbaImage ar = shot("localization-ar.png");
  ASSERT_GT(en.width, 0);
  ASSERT_GT(ar.width, 0);
  // The arrow's head points to the reading direction: more gold right of centre in English.
  EXPECT_GT(count(en, kGold, 0.5f, 1), count(en, kGold, 0, 0.5f) + 200);
  EXPECT_GT(count(ar, kGold, 0, 0.5f), count(ar, kGold, 0.5f, 1) + 200);
  // Six locale buttons on the canvas.
  EXPECT_GT(count(en, kBlue), 6 * 10000);
}

}  // namespace
