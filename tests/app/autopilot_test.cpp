// The game played only as a finger plays it: every step is a press at a point of the canvas
// (`press`, `release`), found from the dump, never a handler called by name. An autopilot reads
// the ball and the walls from each frame's dump and presses to keep the ball in the widest gap
// of the next column.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "sdk/advertising.h"
#include "tests/app/game_play.h"
#include "tests/support/temp_dir.h"

namespace {

using app_test::GamePlay;
using app_test::Json;

// A player's finger on a run of the game.
class Player {
 public:
  explicit Player(GamePlay& play) : play_(play) {}

  // Presses the centre of a shown object, and lifts.
  void press(const std::string& path) {
    const Json dump = play_.dump();
    ASSERT_TRUE(GamePlay::centre(dump, path)) << path << " is not on the screen";
    play_.line("press " + path);
    play_.line("release");
  }
  // A tap on the field, away from every button.
  void tap() {
    play_.line("press 270 300");
    play_.line("release");
  }
  bool shown(const std::string& path) { return GamePlay::shown(play_.dump(), path); }
  void wait(double seconds) { play_.line("wait " + std::to_string(seconds)); }
  // Waits until `path` is shown, at most `seconds`.
  bool wait_for(const std::string& path, double seconds) {
    for (int frame = 0; frame < seconds * 60; ++frame) {
      if (shown(path)) return true;
      play_.line("frames 1");
    }
    return shown(path);
  }

  struct Flight {
    double seconds = 0;  // game time flown
    int columns = 0;     // columns that have passed the ball
    int hits = 0;        // lives lost to blue walls
  };
  // Flies the ball for at least `seconds` and `columns`, or until the round ends.
  Flight fly(double seconds, int columns) {
    Flight f;
    double previous_y = 10, started = -1;
    float last_spawn_x = -100;
    int spawned = 0, ended = 0, pressed_at = -10, pressed_before = -10;
    for (int frame = 0; frame < 60 * 600; ++frame) {
      const Json dump = play_.dump();
      // The end screen that stays: a first round that finds no walls spawning shows it for a
      // moment as it restarts itself.
      if (GamePlay::shown(dump, "Canvas/endscreen")) {
        if (++ended > 120) break;
        play_.line("frames 1");
        continue;
      }
      ended = 0;
      const double now = dump["time"].get<double>();
      if (started < 0) started = now;
      f.seconds = now - started;
      const double y = (*GamePlay::object(dump, "ball"))["position"][1].get<double>();
      // The speed the positions show, plus the presses of the last two frames: a press kicks
      // the ball in the next frame, after that frame's move.
      const double vy = (y - previous_y) * 60 +
                        5.0 * ((pressed_at >= frame - 2 ? 1 : 0) + (pressed_before >= frame - 2 ? 1 : 0));
      previous_y = y;
      // The walls by column, a column being the walls at one x.
      std::map<float, std::vector<int>> columns_at;
      float rightmost = -100;
      for (const Json& o : dump["objects"]) {
        const std::string name = o["name"];
        if (!o["active"].get<bool>() || name.find("wall(Clone)") == std::string::npos) continue;
        const float x = o["position"][0].get<float>();
        rightmost = std::max(rightmost, x);
        columns_at[std::round(x * 10) / 10].push_back(
            static_cast<int>(std::lround(o["position"][1].get<float>())));
      }
      if (rightmost > last_spawn_x + 1) ++spawned;  // a new column came in at the right
      last_spawn_x = rightmost;
      int ahead = 0;
      for (const auto& [x, rows] : columns_at) ahead += x > -0.8f ? 1 : 0;
      f.columns = spawned - ahead;
      if (f.seconds >= seconds && f.columns >= columns) break;
      // The next column that has not passed the ball: aim at the middle of its widest gap
      // nearest the ball.
      double target = 6;
      for (const auto& [x, rows] : columns_at) {
        if (x <= -0.8f) continue;
        double best = -1, best_size = 0;
        int run_start = 1;
        for (int row = 2; row <= 12; ++row) {
          const bool wall = std::find(rows.begin(), rows.end(), row) != rows.end() || row == 12;
          if (!wall) continue;
          // Free space from run_start + 0.5 to row - 0.5 (the ground's top at 1, the top at 12).
          const double low = run_start == 1 ? 1.0 : run_start + 0.5, high = row == 12 ? 12.0 : row - 0.5;
          const double size = high - low, middle = (low + high) / 2;
          if (size >= 1.0 && (size > best_size + 0.9 || (std::fabs(size - best_size) <= 0.9 &&
                                                         std::fabs(middle - y) < std::fabs(best - y)))) {
            best = middle;
            best_size = size;
          }
          run_start = row;
        }
        if (best > 0) target = std::clamp(best, 2.0, 10.5);
        break;
      }
      // Presses, each adding 5 units a second upward: climbing while well below the target;
      // near it, only while falling, and early enough to stop a fast fall before the target.
      const double brake = std::ceil(-vy / 5.0) / 60.0 + 0.03;
      if ((y < target - 1.0 && vy < 4.0) || (vy < -1.5 && y + vy * brake < target - 0.25)) {
        tap();
        pressed_before = pressed_at;
        pressed_at = frame;
      }
      play_.line("frames 1");
      f.hits = 2 - dump["fields"]["health"].get<int>();
    }
    return f;
  }

  GamePlay& play_;
};

int setting(const Json& dump, const std::string& key) { return dump["settings"].value(key, -1); }

// Watches one rewarded video from the start screen to its end.
void watch_video(Player& p, bool skip) {
  ASSERT_TRUE(p.wait_for("Canvas/Startscreen/Extra coins button", 3));
  p.wait(1.6);  // the placement is ready again a moment after the last video
  p.press("Canvas/Startscreen/Extra coins button");
  ASSERT_TRUE(p.wait_for("Advert screen", 1));
  if (skip) {
    p.wait(1);
    p.press("Advert screen/Skip button");
  } else {
    p.wait(4.2);
  }
  p.wait(0.2);
  ASSERT_FALSE(p.shown("Advert screen"));
}

TEST(Autopilot, PlaysTheWholeGameByPressesAlone) {
  test_support::TempDir dir;
  {
    GamePlay play("2026-01-05T10:00:00", dir / "data");
    // In the window's way: placements ready after a moment, videos that end by themselves.
    play.ads().reset(sdk::AdsMode::Timed);
    Player p(play);
    play.line("frames 1");

    // A first launch: the instructions, then the day's reward.
    ASSERT_TRUE(p.shown("Canvas/howtoplay"));
    p.press("Canvas/howtoplay/How to play OK");
    ASSERT_TRUE(p.wait_for("Canvas/dailyrewardscreen", 3));
    p.press("Canvas/dailyrewardscreen/Claim button");
    EXPECT_EQ(setting(play.dump(), "totalcoins"), 20);

    // Videos: one skipped (no coins), four watched to the end (25 coins each).
    ASSERT_NO_FATAL_FAILURE(watch_video(p, true));
    EXPECT_EQ(setting(play.dump(), "totalcoins"), 20);
    for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(watch_video(p, false));
    EXPECT_EQ(setting(play.dump(), "totalcoins"), 120);

    // A life token from the store, for the continue.
    p.press("Canvas/Startscreen/Store button");
    p.press("Canvas/store/Life token button");
    EXPECT_EQ(setting(play.dump(), "totaltokens"), 1);

    // Play: a long round, flown by the autopilot.
    p.press("Canvas/Startscreen/startbutton");
    p.wait(1.5);
    const Player::Flight flight = p.fly(60, 30);
    RecordProperty("columns", flight.columns);
    RecordProperty("hits", flight.hits);
    EXPECT_GE(flight.seconds, 60) << flight.columns << " columns, " << flight.hits << " hits";
    EXPECT_GE(flight.columns, 30) << flight.seconds << " s";
    // Game over: left to fall.
    ASSERT_TRUE(p.wait_for("Canvas/endscreen", 10));
    const int score = play.dump()["fields"]["score"];
    EXPECT_GT(score, 0);

    // Continue with the life token: the round goes on from its score.
    ASSERT_TRUE(p.wait_for("Canvas/endscreen/uselifetoken/lifecoinbutton", 2));
    p.press("Canvas/endscreen/uselifetoken/lifecoinbutton");
    p.wait(0.3);
    EXPECT_FALSE(p.shown("Canvas/endscreen"));
    EXPECT_TRUE(p.shown("Canvas/mainscreen"));
    p.wait(1.2);
    const Player::Flight more = p.fly(5, 0);
    EXPECT_GE(more.seconds, 5);
    EXPECT_GE(play.dump()["fields"]["score"].get<int>(), score);
    ASSERT_TRUE(p.wait_for("Canvas/endscreen", 10));
    EXPECT_EQ(setting(play.dump(), "totaltokens"), 0);

    // Back to the menu; coins for a colour, bought and so chosen.
    p.press("Canvas/endscreen/Menu button");
    for (int i = 0; i < 8 && setting(play.dump(), "totalcoins") < 100; ++i)
      ASSERT_NO_FATAL_FAILURE(watch_video(p, false));
    ASSERT_GE(setting(play.dump(), "totalcoins"), 100);
    p.press("Canvas/Startscreen/Store button");
    p.press("Canvas/store/Yellow button");
    EXPECT_EQ(setting(play.dump(), "ownyellow"), 1);
    EXPECT_EQ(setting(play.dump(), "playercolor"), 1);

    // Options: sound off.
    p.press("Canvas/Startscreen/Options button");
    p.press("Canvas/optionsscreen/Mute button");
    EXPECT_EQ(setting(play.dump(), "soundon"), 0);
    p.press("Canvas/optionsscreen/Options back");
    EXPECT_TRUE(p.shown("Canvas/Startscreen"));
  }

  // Later start-ups on the same data directory, until the rating prompt comes up.
  bool answered = false;
  for (int day = 6; day <= 20 && !answered; ++day) {
    GamePlay play("2026-01-" + std::to_string(day) + "T10:00:00", dir / "data");
    Player p(play);
    play.line("frames 1");
    if (!p.shown("Canvas/ratescreen")) continue;
    p.press("Canvas/ratescreen/Rate now");
    const Json dump = play.dump();
    EXPECT_EQ(setting(dump, "rateshow"), 1);
    EXPECT_FALSE(GamePlay::shown(dump, "Canvas/ratescreen"));
    EXPECT_EQ(dump["links"].size(), 1u);
    answered = true;
  }
  EXPECT_TRUE(answered) << "the rating prompt never came up";
}

}  // namespace
