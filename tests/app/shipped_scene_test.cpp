// The shipped game scene as a player meets it: the advert screen and banner are there and bound,
// an advert covers the game for exactly as long as its video plays, and every screen keeps
// presses away from what lies under it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "brambleworks/scene/register.h"
#include "engine/physics.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "engine/widgets.h"
#include "game/prices.h"
#include "game/register.h"
#include "game/texts.h"
#include "sdk/advertising.h"
#include "sdk/dispatcher.h"
#include "tests/app/game_play.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using app_test::GamePlay;
using app_test::Json;

// What a press that reaches nothing must leave alone: the controller's fields, every setting,
// and which objects are shown.
Json observable(const Json& dump) {
  Json shown = Json::array();
  for (const Json& o : dump["objects"]) shown.push_back({o["path"], o["active"]});
  return {{"fields", dump["fields"]}, {"settings", dump["settings"]}, {"shown", shown}};
}

// Rectangles (x, y, w, h) of the shown buttons under `root`.
std::vector<Json> button_rects(const Json& dump, skimlark::Scene& scene, const std::string& root) {
  std::vector<Json> rects;
  for (const Json& o : dump["objects"]) {
    const std::string path = o["path"];
    if (!o.contains("rect") || path.rfind(root + "/", 0) != 0) continue;
    const skimlark::Object* object = scene.find_by_path(path);
    if (object && object->get_component<skimlark::Button>()) rects.push_back(o["rect"]);
  }
  return rects;
}

bool inside_any(const std::vector<Json>& rects, float x, float y, float margin) {
  for (const Json& r : rects)
    if (x >= r[0].get<float>() - margin && x <= r[0].get<float>() + r[2].get<float>() + margin &&
        y >= r[1].get<float>() - margin && y <= r[1].get<float>() + r[3].get<float>() + margin)
      return true;
  return false;
}

TEST(ShippedScene, AdvertScreenAndBannerAreThereAndBound) {
  GamePlay play;
  const std::vector<sdk::AdvertisingDispatcher*> dispatchers =
      play.scene().components_of_type<sdk::AdvertisingDispatcher>();
  ASSERT_EQ(dispatchers.size(), 1u);
  const sdk::AdvertisingDispatcher& d = *dispatchers.front();
  ASSERT_NE(d.screen.get(), nullptr) << "the dispatcher has no advert screen";
  ASSERT_NE(d.countdown.get(), nullptr) << "the dispatcher has no countdown";
  ASSERT_NE(d.banner.get(), nullptr) << "the dispatcher has no banner";
  const auto* screen_image = d.screen.get()->get_component<skimlark::Image>();
  ASSERT_NE(screen_image, nullptr);
  EXPECT_TRUE(screen_image->modal);
  EXPECT_EQ(screen_image->color.a, 1.0f);  // it covers the game

  play.line("frames 2");
  Json dump = play.dump();
  // The banner, once its placement is ready: at the bottom centre of the canvas.
  ASSERT_TRUE(GamePlay::shown(dump, d.banner.get()->path()));
  const Json& banner = (*GamePlay::object(dump, d.banner.get()->path()))["rect"];
  EXPECT_FLOAT_EQ(banner[0].get<float>() + banner[2].get<float>() / 2, 270.0f);
  EXPECT_GT(banner[1].get<float>() + banner[3].get<float>(), 900.0f);

  // A video: the screen covers the whole canvas, and its Skip control ends the video.
  play.line("press Canvas/howtoplay/How to play OK");
  play.line("release");
  play.line("press Canvas/Startscreen/Extra coins button");
  play.line("release");
  play.line("frames 1");
  dump = play.dump();
  const std::string screen = d.screen.get()->path();
  ASSERT_TRUE(GamePlay::shown(dump, screen));
  EXPECT_EQ((*GamePlay::object(dump, screen))["rect"], (Json{0, 0, 540, 960}));
  EXPECT_EQ(dump["ads"].back()["call"], "show");
  play.line("press " + screen + "/Skip button");
  play.line("release");
  play.line("frames 1");
  EXPECT_FALSE(GamePlay::shown(play.dump(), screen));
  EXPECT_FALSE(play.ads().view().showing);
}

TEST(ShippedScene, AdvertCoversTheGameExactlyWhileItsVideoPlaysAndTakesNoOtherPress) {
  GamePlay play;
  // As in the window: placements ready after a while, a video that ends by itself.
  play.ads().reset(sdk::AdsMode::Timed);
  play.line("frames 1");
  play.line("press Canvas/howtoplay/How to play OK");
  play.line("release");
  play.line("wait 2.5");  // the day's offer comes up
  Json before = play.dump();
  ASSERT_TRUE(GamePlay::shown(before, "Canvas/dailyrewardscreen"));
  // Every game button shown on any screen, whose place a press will try during the video.
  std::vector<std::pair<float, float>> places;
  for (const Json& o : before["objects"]) {
    const skimlark::Object* object = play.scene().find_by_path(o["path"].get<std::string>());
    if (o.contains("rect") && object->get_component<skimlark::Button>())
      places.push_back(*GamePlay::centre(before, o["path"]));
  }
  ASSERT_GT(places.size(), 2u);

  play.line("press Canvas/dailyrewardscreen/Double button");
  play.line("release");
  const skimlark::Object* screen = play.scene().find_by_path("Advert screen");
  const auto* ball = play.scene().find_by_path("ball")->get_component<skimlark::Rigidbody>();
  int covered_frames = 0;
  Json during;
  for (int frame = 0; frame < 60 * 6; ++frame) {
    play.line("frames 1");
    const bool showing = play.ads().view().showing;
    ASSERT_EQ(screen->active_in_hierarchy(), showing) << "frame " << frame;
    if (!showing) continue;
    if (covered_frames++ == 10) {
      during = observable(play.dump());
      const skimlark::Vec3 velocity = ball->velocity;
      for (const auto& [x, y] : places) {
        play.line("press " + std::to_string(x) + " " + std::to_string(y));
        play.line("release");
      }
      play.line("frames 2");
      covered_frames += 2;
      EXPECT_EQ(observable(play.dump()), during) << "a press reached the game under the advert";
      EXPECT_EQ(ball->velocity, velocity) << "a press under the advert was a touch";
    }
  }
  // Four seconds of video at 60 frames a second.
  EXPECT_NEAR(covered_frames, 240, 2);
  EXPECT_FALSE(screen->active_in_hierarchy());
}

TEST(ShippedScene, EveryScreenKeepsPressesFromWhatLiesUnderIt) {
  // The screens of the canvas in drawing order; each is shown over every one before it.
  const std::vector<std::string> screens = {
      "Canvas/mainscreen",    "Canvas/endscreen",  "Canvas/Startscreen",       "Canvas/store",
      "Canvas/optionsscreen", "Canvas/ratescreen", "Canvas/dailyrewardscreen", "Canvas/howtoplay"};
  for (std::size_t top = 1; top < screens.size(); ++top) {
    SCOPED_TRACE(screens[top]);
    GamePlay play;
    play.line("frames 1");
    play.line("wait 2.5");  // past the start-up's delayed steps
    for (std::size_t i = 0; i < screens.size(); ++i)
      play.line((i <= top ? "activate " : "deactivate ") + screens[i]);
    play.line("frames 1");
    const Json start = play.dump();
    const Json expected = observable(start);
    const std::vector<Json> own = button_rects(start, play.scene(), screens[top]);
    int pressed = 0;
    for (float y = 15; y < 960; y += 45)
      for (float x = 15; x < 540; x += 45) {
        if (inside_any(own, x, y, 2)) continue;
        play.line("press " + std::to_string(x) + " " + std::to_string(y));
        play.line("release");
        play.line("frames 1");
        const Json now = observable(play.dump());
        ASSERT_EQ(now, expected) << "a press at " << x << ", " << y << " reached something under "
                                 << screens[top];
        ++pressed;
      }
    EXPECT_GT(pressed, 100);
  }
}

}  // namespace

namespace {

// The localization demo as its user meets it: every widget on its 540-pixel canvas, locale
// buttons that look like buttons and switch the locale when pressed, a picture that mirrors for
// right to left, and a run that ends without a word on standard error.
TEST(ShippedScene, LocalizationDemoFitsItsCanvasAndItsButtonsWork) {
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  test_support::TempDir dir;
  auto r = test_support::run_child(
      {SKIMLARK_BINARY, "--headless", "--scene",
       (std::filesystem::path(SKIMLARK_SOURCE_DIR) / "assets/scenes/localization_demo.json").string(),
       "--data-dir", (dir / "data").string(), "-"},
      dir.path(), "frames 2\ndump\npress Canvas/Arabic\nrelease\nframes 2\ndump\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<Json> dumps;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) dumps.push_back(Json::parse(line));
  ASSERT_EQ(dumps.size(), 2u);
  int switchers = 0;
  for (const Json& o : dumps[0]["objects"]) {
    if (!o.contains("rect")) continue;
    const Json& rect = o["rect"];
    EXPECT_GE(rect[0].get<float>(), 0) << o["path"];
    EXPECT_GE(rect[1].get<float>(), 0) << o["path"];
    EXPECT_LE(rect[0].get<float>() + rect[2].get<float>(), 540) << o["path"];
    EXPECT_LE(rect[1].get<float>() + rect[3].get<float>(), 960) << o["path"];
  }
  const std::vector<std::string> buttons = {"English", "French", "German", "Arabic", "Hebrew", "Spanish"};
  for (const std::string& name : buttons) {
    const Json* o = GamePlay::object(dumps[0], "Canvas/" + name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->contains("rect")) << name << " has no button look";
    ++switchers;
  }
  EXPECT_EQ(switchers, 6);
  EXPECT_EQ((*GamePlay::object(dumps[0], "Canvas/Title"))["text"], "Localization demo");
  EXPECT_EQ((*GamePlay::object(dumps[1], "Canvas/Title"))["text"], "عرض الترجمة");
  EXPECT_EQ((*GamePlay::object(dumps[0], "Canvas/Arrow"))["scale"][0], 1);
  EXPECT_EQ((*GamePlay::object(dumps[1], "Canvas/Arrow"))["scale"][0], -1);  // mirrored
  for (const Json& d : dumps)
    for (const Json& line : d["log"]) EXPECT_NE(line["type"], "error") << line["text"];
}

}  // namespace

namespace {

// Every store caption the shipped scene and its texts table hold quotes the price the store
// charges: the colour captions as the game's text table makes them, the token and multiplier
// captions in each language of the table.
TEST(StoreCaptions, TheShippedSceneQuotesThePricesTheStoreCharges) {
  game::register_game_types();
  Brambleworks::Localization::register_localization_components();
  skimlark::Platform platform;
  skimlark::Scene scene;
  scene.set_platform(platform);
  platform.edit_mode = true;  // only the file's own texts, as written
  skimlark::load_scene_file(scene, "assets/scenes/game.json");
  std::vector<std::string> captions;
  for (const skimlark::Object* o : scene.objects())
    if (const auto* label = o->get_component<skimlark::Label>()) captions.push_back(label->text);
  auto shown = [&](std::string_view caption) {
    return std::find(captions.begin(), captions.end(), caption) != captions.end();
  };
  for (game::Text row : {game::Text::color_yellow_price, game::Text::color_green_price,
                         game::Text::color_purple_price, game::Text::color_pink_price})
    EXPECT_TRUE(shown(game::text(row, 0))) << game::text(row, 0);

  const std::pair<std::string_view, int> quoted[] = {{"buy-token", game::kTokenPrice},
                                                     {"double-multiplier", game::kMultiplierPrice}};
  std::ifstream table("assets/scenes/game_texts.csv");
  ASSERT_TRUE(table) << "assets/scenes/game_texts.csv";
  int rows = 0;
  for (std::string line; std::getline(table, line);) {
    for (const auto& [phrase, price] : quoted) {
      if (line.rfind(std::string(phrase) + ",", 0) != 0) continue;
      ++rows;
      std::istringstream cells(line.substr(phrase.size() + 1));
      int languages = 0;
      for (std::string cell; std::getline(cells, cell, ',');) {
        ++languages;
        EXPECT_NE(cell.find(" " + std::to_string(price) + " "), std::string::npos) << phrase << ": " << cell;
      }
      EXPECT_EQ(languages, 6) << phrase;
    }
  }
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(shown("Life token: " + std::to_string(game::kTokenPrice) + " coins"));
  EXPECT_TRUE(shown("Double the multiplier: " + std::to_string(game::kMultiplierPrice) + " coins"));
}

}  // namespace
