/*
 * Plays whole rounds, from the start button through the end sequence to the restart or the menu,
 * and checks what is reset, banked and saved. The rounds run on timed routines, so the tests step
 * the clock just short of a due moment or just past it. Several cases concern work that outlives
 * its round, such as a start check or a spawn wait that comes due after the game over. Coins,
 * tokens and plays must then still count once for a round.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "tests/game/game_world.h"

namespace {

using game_test::GameWorld;

class Rounds : public ::testing::Test {
 protected:
  Rounds() { platform.seed(5); }
  // Matches a whole log text, not a part of one. The texts are kept in a local so that begin and
  // end belong to one container.
  bool logged(std::string_view text) const {
    const auto texts = log.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  skimlark::LogCapture log;
  skimlark::Platform platform;
  game_test::Services services{platform};
  skimlark::SettingsStore store;
  GameWorld w{store, &services};
};

TEST_F(Rounds, FirstRoundFailsItsStartCheckAndRestartsByItself) {
  w.frames(1);
  game::move& m = *w.ball;
  m.rand = 1;  // an advert would be due, but a failed check never asks for one
  m.Startb();
  w.seconds(1.0 + 3 * game_test::kFrame);  // Startgame has run: no spawner in the first round
  EXPECT_TRUE(m.player);
  EXPECT_FALSE(m.loading);
  const double start = w.scene.time().game;
  // The four-second bound ends the loop if the check never clears firstplay; the time check below
  // then fails instead of the test hanging.
  while (m.firstplay && w.scene.time().game < start + 4.0) {
    EXPECT_EQ(w.count("blue wall(Clone)"), 0);
    w.frames(1);
  }
  // The check failed at 3 seconds; the next frame runs the end sequence.
  EXPECT_NEAR(w.scene.time().game - start, 3.0, 0.05);
  w.frames(1);
  EXPECT_TRUE(w.shown("endscreen"));
  EXPECT_FALSE(m.gamestart);
  EXPECT_EQ(m.plays, 1);
  EXPECT_FALSE(logged("all is good"));
  w.frames(2);  // Autorestart, then Restart
  EXPECT_TRUE(m.gamestart);
  EXPECT_FALSE(m.working);
  EXPECT_FALSE(w.shown("endscreen"));
  EXPECT_TRUE(w.shown("mainscreen"));
  EXPECT_EQ(w.overlay().state, "blank");
  EXPECT_EQ(m.score, 0);
  EXPECT_EQ(m.plays, 1);  // no advert decision after a failed check
  EXPECT_EQ(m.speed, 5);
  while (!m.player) w.frames(1);  // the second round's Startgame
  // The spawn interval is 2 seconds: at 1.95 there is no wall yet, at 2.05 the first column
  // stands. At most one of its three walls is red, hence at least two blue ones. The start check,
  // due at 3 seconds, has passed by 3.05.
  w.seconds(1.95);
  EXPECT_EQ(w.count("blue wall(Clone)"), 0);
  w.seconds(0.1);
  EXPECT_GE(w.count("blue wall(Clone)"), 2);
  w.seconds(1.0);
  EXPECT_TRUE(logged("all is good"));
  EXPECT_TRUE(m.gamestart);
}

TEST_F(Rounds, LateStartCheckEndsTheEndedRoundAgainWithoutCountingIt) {
  w.frames(1);
  game::move& m = *w.ball;
  m.Startb();
  w.seconds(1.0 + 3 * game_test::kFrame);
  // The round ends 2 seconds after Startgame, one second before its start check is due.
  w.seconds(2.0);
  m.coins = 4;
  m.on_contact_begin(skimlark::Contact{nullptr, "Ground"});
  w.frames(1);
  ASSERT_TRUE(w.shown("endscreen"));
  ASSERT_EQ(m.totalcoins, 4);
  w.seconds(1.0);  // the check still runs, 3 seconds after Startgame
  w.frames(3);
  EXPECT_EQ(m.plays, 1);
  EXPECT_EQ(m.totalcoins, 4);
  EXPECT_TRUE(m.gamestart);  // a new round started by itself
  EXPECT_FALSE(w.shown("endscreen"));
}

TEST_F(Rounds, GameOverRunTwiceCountsTheRoundOnce) {
  w.start_spawning_round();
  game::move& m = *w.ball;
  m.coins = 3;
  m.tokens = 1;
  m.Gameover();
  // The second call finds the round already counted, so plays stays 1 and the 3 coins are not
  // banked again.
  m.Gameover();
  EXPECT_EQ(m.plays, 1);
  EXPECT_EQ(m.totalcoins, 3);
  EXPECT_EQ(m.totaltokens, 1);
  EXPECT_EQ(store.get_int("totalcoins", -1), 3);
}

TEST_F(Rounds, RedWallEndsTheRoundWithBalancesAndHighscoreSaved) {
  // Stored before the first frame, which loads the balances; the round's 2 coins then make 102.
  store.set_int("totalcoins", 100);
  store.set_int("totaltokens", 1);
  w.start_spawning_round();
  game::move& m = *w.ball;
  w.seconds(10.0);
  m.coins = 2;
  m.on_contact_begin(skimlark::Contact{nullptr, "wallr"});
  const int highscore = m.highscore;
  EXPECT_GT(highscore, 0);
  w.frames(1);
  EXPECT_EQ(m.totalcoins, 102);
  EXPECT_EQ(m.coins, 0);
  EXPECT_EQ(store.get_int("highscore", -1), highscore);
  EXPECT_EQ(store.get_int("totalcoins", -1), 102);
  EXPECT_EQ(store.get_int("totaltokens", -1), 1);
  EXPECT_TRUE(w.shown("uselifetoken"));
  EXPECT_FALSE(w.shown("mainscreen"));
  EXPECT_EQ(w.overlay().state, "red");
  EXPECT_EQ(w.ball_animator().state, "normal");
  EXPECT_EQ(w.text("endscreent"),
            "Total:\nCoins: 102\nLife Tokens: 1\nHighscore: " + std::to_string(highscore) + "\nScore:\n" +
                std::to_string(m.displayscore));
  EXPECT_EQ(m.speed, 5);
  EXPECT_EQ(m.gamespeed, 2.0f);
  EXPECT_EQ(m.gamespeed2, 1);
  EXPECT_FALSE(w.body->use_gravity);
  EXPECT_EQ(w.body->velocity, (skimlark::Vec3{}));
  EXPECT_EQ(w.ball_object->world_position(), (skimlark::Vec3{0.0f, 10.0f, 0.0f}));
  EXPECT_FALSE(m.player);
  EXPECT_FALSE(m.gamestart);
}

TEST_F(Rounds, NoTokenNoContinueButton) {
  w.start_spawning_round();
  w.ball->on_contact_begin(skimlark::Contact{nullptr, "Ground"});
  w.frames(1);
  EXPECT_FALSE(w.shown("uselifetoken"));
}

TEST_F(Rounds, GameOverAdvertCountRestartsEveryThirdOrFourthRound) {
  w.start_spawning_round();
  game::move& m = *w.ball;
  m.rand = 3;
  for (int round = 1; round <= 3; ++round) {
    // plays2 marks a round as counted, and clearing it lets the next Gameover count again. On the
    // third count plays reaches rand, so it returns to 0 and rand is drawn anew as 3 or 4.
    m.plays2 = false;  // a new round
    m.Gameover();
  }
  EXPECT_EQ(m.plays, 0);
  EXPECT_TRUE(m.rand == 3 || m.rand == 4);
}

TEST_F(Rounds, RestartClearsTheScoreAndMenuShowsTheBalances) {
  platform.system_language = "German";
  GameWorld g(store, &services);
  g.start_spawning_round();
  game::move& m = *g.ball;
  m.score = 700;
  m.displayscore = 650;
  m.tokens = 2;
  m.on_contact_begin(skimlark::Contact{nullptr, "Ground"});
  g.frames(1);
  m.Restart();
  EXPECT_EQ(m.score, 0);
  EXPECT_EQ(g.text("scorecard"), "Ergebnis 0");
  EXPECT_TRUE(m.gamestart);
  m.Menu();
  EXPECT_TRUE(g.shown("Startscreen"));
  EXPECT_FALSE(g.shown("endscreen"));
  EXPECT_EQ(g.text("totallife"), "Lebenstoken: 2");
  EXPECT_EQ(g.text("totalcoin"), "Münzen: 0");
  EXPECT_EQ(g.text("highscorecard2"), "Highscore: " + std::to_string(m.highscore));
}

TEST_F(Rounds, DismissingTheInstructionsIsRemembered) {
  w.frames(1);
  ASSERT_TRUE(w.shown("howtoplay"));
  w.ball->Howtoplay();
  EXPECT_FALSE(w.shown("howtoplay"));
  EXPECT_TRUE(w.shown("Startscreen"));
  EXPECT_EQ(store.get_int("playedbefore", -1), 1);
  GameWorld next(store, &services);
  next.frames(1);
  EXPECT_FALSE(next.shown("howtoplay"));
}

TEST_F(Rounds, HintShowsForTheFirstTwentySeconds) {
  w.start_spawning_round();
  EXPECT_TRUE(w.shown("instructions"));
  EXPECT_EQ(w.text("mutiplyer1"), "multiplier: 1");
  w.seconds(19.9);
  EXPECT_TRUE(w.shown("instructions"));
  w.seconds(0.2);
  EXPECT_FALSE(w.shown("instructions"));
}

TEST_F(Rounds, StartButtonsHideWhileASpawnIsPending) {
  w.start_spawning_round();
  EXPECT_TRUE(w.ball->loading);
  w.frames(1);
  EXPECT_FALSE(w.shown("startbutton"));
  EXPECT_FALSE(w.shown("restartbutton"));
  w.ball->on_contact_begin(skimlark::Contact{nullptr, "Ground"});
  w.frames(1);
  EXPECT_FALSE(w.shown("restartbutton"));  // the last spawn is still pending
  // The 2.1 seconds outlast the 2-second spawn wait left over from the ended round. It still
  // places one column, the three walls counted below, and starts no further wait.
  w.seconds(2.1);
  EXPECT_FALSE(w.ball->loading);
  EXPECT_TRUE(w.shown("restartbutton"));
  EXPECT_EQ(w.count("blue wall(Clone)") + w.count("red wall(Clone)"), 3);
}

TEST(Determinism, SameSeedAndInputGiveTheSameState) {
  const auto run = [] {
    skimlark::Platform platform;
    platform.seed(99);
    game_test::Services services(platform);
    skimlark::SettingsStore store;
    GameWorld w(store, &services);
    w.start_spawning_round();
    // Runs 1800 frames with a touch on every 23rd, 79 in all, so that input, timing and random
    // draws feed into the compared state.
    for (int i = 0; i < 60 * 30; ++i) {
      if (i % 23 == 0) w.scene.input().touch_began(0, {});
      w.frames(1);
    }
    std::string state = game_test::fields_json(*w.ball);
    for (skimlark::Object* o : w.scene.objects()) {
      const skimlark::Vec3 p = o->world_position();
      state += o->name() + ":" + std::to_string(p.x) + "," + std::to_string(p.y) + ";";
    }
    return state;
  };
  const std::string first = run();
  EXPECT_EQ(first, run());
  // Two empty dumps would also be equal, so this shows that the ball's fields really are in the
  // text.
  EXPECT_NE(first.find("\"gamespeed2\""), std::string::npos);
}

}  // namespace
