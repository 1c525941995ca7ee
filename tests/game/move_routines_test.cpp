/*
 * Checks the timed routines behind a round: spawning, score, the counting display, label shifts,
 * pace and highscore. Tests set the ball's fields to a chosen state, step the clock and compare
 * the result with values worked out by hand. The routines run side by side and share those fields,
 * so some tests pin the ones they do not study. Start-up loads stored values in the first frame,
 * so a field it would overwrite has to be set after that frame.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/platform.h"
#include "engine/settings_store.h"
#include "tests/game/game_world.h"

namespace {

using game_test::GameWorld;

class Routines : public ::testing::Test {
 protected:
  Routines() { platform.seed(2024); }
  skimlark::Platform platform;
  game_test::Services services{platform};
  skimlark::SettingsStore store;
  GameWorld w{store, &services};
};

TEST_F(Routines, EverySpawnIsAColumnAtDistinctHeightsWithTheExpectedRates) {
  w.start_spawning_round();
  game::move& m = *w.ball;
  m.gamespeed = 0.0f;  // one spawn a frame from the next spawn on
  // The wait already running still has its old length of 2 seconds; once it is over, the interval
  // of 0 takes hold.
  w.seconds(2.1);
  constexpr int kSpawns = 20000;
  int reds = 0, coins = 0, tokens = 0;
  for (int i = 0; i < kSpawns; ++i) {
    // Without this the copies of earlier spawns would add up and the counts below would no longer
    // describe one column.
    w.clear_copies();
    w.frames(1);
    const std::set<int> heights = {m.rand1, m.rand2, m.rand3, m.rand4, m.rand5};
    ASSERT_EQ(heights.size(), 5u);
    ASSERT_GE(*heights.begin(), 2);
    ASSERT_LE(*heights.rbegin(), 11);
    const int blue = w.count("blue wall(Clone)"), red = w.count("red wall(Clone)");
    ASSERT_EQ(blue + red, 3);
    ASSERT_EQ(red, m.redwallp ? 1 : 0);
    ASSERT_EQ(w.count("coin(Clone)"), m.coinp ? 1 : 0);
    ASSERT_EQ(w.count("token(Clone)"), m.lifep ? 1 : 0);
    ASSERT_EQ(m.redwallp, m.redwall == 3);
    reds += m.redwallp;
    coins += m.coinp;
    tokens += m.lifep;
  }
  // Over 20000 spawns a sixth is about 3333 reds and three elevenths about 5455 coins; 0.015
  // allows 300 either way. Tokens are too rare for a ratio, so they get a plain range.
  EXPECT_NEAR(reds / double(kSpawns), 1.0 / 6, 0.015);
  EXPECT_NEAR(coins / double(kSpawns), 3.0 / 11, 0.015);
  EXPECT_GE(tokens, 8);
  EXPECT_LE(tokens, 36);
}

TEST_F(Routines, SpawnedCopiesStandInTheColumn) {
  w.start_spawning_round();
  w.seconds(2.1);
  const game::move& m = *w.ball;
  std::multiset<float> heights;
  for (skimlark::Object* o : w.scene.objects()) {
    if (o->is_template() || !o->name().ends_with("wall(Clone)")) continue;
    EXPECT_EQ(o->transform().local_euler, (skimlark::Vec3{}));
    heights.insert(o->world_position().y);
  }
  EXPECT_EQ(heights, (std::multiset<float>{float(m.rand1), float(m.rand2), float(m.rand3)}));
}

TEST_F(Routines, ScoreRisesByHundredTimesMultiplierTimesPace) {
  w.frames(1);
  w.ball->multiplier = 4;
  w.ball->gamespeed2 = 3;
  w.start_round();
  w.seconds(1.5);
  // One step lies in the first 1.5 seconds: 100 times multiplier 4 times pace 3 is 1200. The
  // second step brings 2400.
  EXPECT_EQ(w.ball->score, 1200);
  EXPECT_EQ(w.ball->scorespeed, 12);
  EXPECT_EQ(w.ball->scoremultiplier, 1200);
  w.seconds(1.0);
  EXPECT_EQ(w.ball->score, 2400);
}

TEST_F(Routines, CountUpFollowsTheScoreInSteps) {
  w.start_spawning_round();
  std::vector<int> shown;
  while (shown.size() < 25) {
    const int before = w.ball->displayscore;
    w.frames(1);
    if (w.ball->displayscore != before) {
      shown.push_back(w.ball->displayscore);
      // Within one step of the score: at most a step ahead, at most a second's worth behind.
      EXPECT_LE(w.ball->displayscore, w.ball->score + 10);
      EXPECT_GE(w.ball->displayscore, w.ball->score - 100);
    }
  }
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], 10 * int(i + 1));
  EXPECT_EQ(w.text("scorecard"), "Score 250");
}

TEST_F(Routines, CountUpCatchesUpInBigSteps) {
  w.frames(1);
  w.ball->multiplier = 0;  // the score clock adds nothing: each case holds its score
  w.start_round();
  game::move& m = *w.ball;
  struct Case {
    int score, display, next;
  };
  // A gap of 29900 is narrowed by 5500, one of 1900 by 500 and one of exactly 1000 by 10. With the
  // display level with the score it still adds 10, and with the display ahead it waits.
  const Case cases[] = {
      {30000, 100, 5600}, {2000, 100, 600}, {1100, 100, 110}, {100, 100, 110}, {50, 100, 100}};
  for (const Case& k : cases) {
    m.score = k.score;
    m.displayscore = k.display;
    // Stops at the first change, so that a second step cannot blur the result; in the last case
    // all seven frames pass without one.
    for (int i = 0; i < 7 && m.displayscore == k.display; ++i) w.frames(1);  // one count-up step
    EXPECT_EQ(m.displayscore, k.next) << "score " << k.score << ", display " << k.display;
    if (k.next != k.display) {
      EXPECT_EQ(w.text("scorecard"), "Score " + std::to_string(k.next));
    }
  }
}

TEST_F(Routines, LabelsMoveLeftAtEachNewDigit) {
  w.start_spawning_round();
  game::move& m = *w.ball;
  skimlark::Object& card = w.object("scorecard");
  skimlark::Object& coins = w.object("coincard");
  card.transform().local_position = {100.0f, 50.0f, 3.0f};
  coins.transform().local_position = {100.0f, 40.0f, 0.0f};
  m.displayscore = 99999;
  m.score = 99999;
  m.coins = 99999;
  w.seconds(1.0);
  EXPECT_FLOAT_EQ(card.world_position().x, 92.0f);
  EXPECT_FLOAT_EQ(card.world_position().y, 50.0f);
  EXPECT_FLOAT_EQ(card.world_position().z, 0.0f);
  EXPECT_FLOAT_EQ(coins.world_position().x, 93.0f);
  EXPECT_EQ(m.scoresize, 999999);
  EXPECT_EQ(m.coinsize, 999999);
  w.seconds(3.0);
  EXPECT_FLOAT_EQ(card.world_position().x, 92.0f);
  EXPECT_FLOAT_EQ(coins.world_position().x, 93.0f);
}

TEST_F(Routines, PaceTakesTwentyOneStepsToItsLimit) {
  w.frames(1);
  game::move& m = *w.ball;
  m.Peacespeed = 0.5f;
  w.start_spawning_round();  // from the pace after a game over: speed 5, interval 2.0, level 1
  std::vector<int> levels;
  // At sixty frames a second this is 20 seconds, while 21 steps of 0.5 seconds need 10.5, so the
  // run also shows that the pace stops at its limit.
  for (int i = 0; i < 60 * 20; ++i) {
    const int before = m.gamespeed2;
    w.clear_copies(0.0f);  // keep those ahead of the ball for the start check
    w.frames(1);
    if (m.gamespeed2 != before) levels.push_back(m.gamespeed2);
  }
  ASSERT_TRUE(m.gamestart);
  ASSERT_EQ(levels.size(), 21u) << ::testing::PrintToString(levels);
  EXPECT_EQ(levels.back(), 22);
  EXPECT_EQ(m.speed, 7);
  // Compared exactly: repeated float steps end slightly below 0.1, and reordering that arithmetic
  // can change the last digits.
  EXPECT_EQ(m.gamespeed, 0.09999969f);
}

TEST_F(Routines, WaitsPendingAtTheEndOfARoundCompleteOnceMore) {
  w.frames(1);
  game::move& m = *w.ball;
  m.Peacespeed = 10.0f;
  w.start_spawning_round();
  w.seconds(3.5);
  m.on_contact_begin(skimlark::Contact{nullptr, "Ground"});
  w.frames(1);
  ASSERT_FALSE(m.gamestart);
  const int score = m.score;
  w.seconds(1.0);
  EXPECT_EQ(m.score, score + 100);  // the pending score step, then the chain ends
  w.seconds(6.0);
  EXPECT_EQ(m.gamespeed2, 2);  // the pending pace step, on the values game over reset
  EXPECT_EQ(m.speed, 6);
  w.seconds(20.0);
  EXPECT_EQ(m.score, score + 100);
  EXPECT_EQ(m.gamespeed2, 2);
}

TEST_F(Routines, PaceWaitOutlastingItsRoundRunsBesideTheNextRoundsChain) {
  w.frames(1);
  game::move& m = *w.ball;
  m.Peacespeed = 10.0f;
  w.start_spawning_round();
  const double first_start = w.scene.time().game;
  w.seconds(3.0);
  m.on_contact_begin(skimlark::Contact{nullptr, "Ground"});
  w.frames(1);
  ASSERT_FALSE(m.gamestart);
  m.Restart();
  w.seconds(1.0 + 2 * game_test::kFrame);  // the new round's Startgame and its own pace chain
  ASSERT_TRUE(m.player);
  const double second_start = w.scene.time().game;
  // The ended round's pace wait still completes, and its successor sees a running round.
  w.seconds(first_start + 10.1 - w.scene.time().game);
  EXPECT_EQ(m.gamespeed2, 2);
  EXPECT_EQ(m.speed, 6);
  w.seconds(second_start + 10.1 - w.scene.time().game);
  EXPECT_EQ(m.gamespeed2, 3);
  // Two chains: two pace steps in each later interval.
  w.seconds(10.0);
  // With the second round starting about 4 seconds after the first, the steps fall near 10, 14, 20
  // and 24 seconds, which takes the level from 1 to 5.
  EXPECT_EQ(m.gamespeed2, 5);
}

TEST_F(Routines, HighscoreFollowsTheDisplayedScore) {
  w.start_round();
  game::move& m = *w.ball;
  m.score = 5000;
  // The gap of 1000 is closed in steps of 10, so after a second the display, and the highscore
  // with it, is still short of the score.
  m.displayscore = 4000;
  w.seconds(1.0);
  EXPECT_GE(m.highscore, 4000);
  EXPECT_LT(m.highscore, 5000);
  EXPECT_EQ(w.text("highscorecard"), "Highscore " + std::to_string(m.highscore));
  EXPECT_FALSE(store.has_key("highscore"));  // saved at game over
}

TEST_F(Routines, CountersSaturateInsteadOfOverflowing) {
  w.start_spawning_round();
  game::move& m = *w.ball;
  m.multiplier = 32;
  m.gamespeed2 = 22;
  // These three values sit so close to INT_MAX that their next step would pass it: a score step is
  // 100 * 32 * 22 = 70400, a display step is 10, and the next scoresize, ten nines, does not fit
  // an int.
  m.score = INT_MAX - 50;
  m.displayscore = INT_MAX - 5;
  m.scoresize = 999999999;
  w.seconds(2.0);
  EXPECT_EQ(m.score, INT_MAX);
  EXPECT_EQ(m.displayscore, INT_MAX);
  EXPECT_EQ(m.scoresize, INT_MAX);
  const float x = w.object("scorecard").world_position().x;
  w.seconds(3.0);  // no digit left to add: the label stays
  EXPECT_EQ(w.object("scorecard").world_position().x, x);
  m.coins = 10;
  m.totalcoins = INT_MAX - 1;
  m.Gameover();
  EXPECT_EQ(m.totalcoins, INT_MAX);
  EXPECT_EQ(store.get_int("totalcoins", 0), INT_MAX);
}

}  // namespace
