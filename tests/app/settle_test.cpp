// The script line settle waits until the screens are at rest, as pictures of them need: no
// spawn pending (the end screen's buttons are hidden while one is) and the fades run out.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/app/game_play.h"

namespace {

using app_test::GamePlay;
using app_test::Json;

TEST(Settle, WaitsForAPendingSpawnSoThatTheEndScreenShowsEveryButton) {
  // The pinned round up to its third dump, where walls are spawning, then the round's end: the
  // spawner is waiting, as it nearly always is during a round.
  GamePlay play;
  std::ifstream script("tests/game/data/pinned_round.script");
  ASSERT_TRUE(script) << "run from the source tree";
  int dumps = 0;
  for (std::string text; dumps < 3 && std::getline(script, text);) {
    if (text == "dump") ++dumps;
    if (!text.empty() && text[0] != '#' && text != "dump") play.line(text);
  }
  ASSERT_TRUE(play.dump()["fields"]["loading"].get<bool>());
  play.line("call Gameover");
  play.line("frames 1");
  Json d = play.dump();
  ASSERT_TRUE(GamePlay::shown(d, "Canvas/endscreen"));
  EXPECT_FALSE(GamePlay::shown(d, "Canvas/endscreen/restartbutton"));
  const double before = d["time"];
  play.line("settle");
  d = play.dump();
  EXPECT_FALSE(d["fields"]["loading"].get<bool>());
  EXPECT_TRUE(GamePlay::shown(d, "Canvas/endscreen/restartbutton"));
  EXPECT_TRUE(GamePlay::shown(d, "Canvas/endscreen/Menu button"));
  EXPECT_GE(d["time"].get<double>() - before, 0.3);
  // At rest already: only the time for the fades.
  play.line("settle 0.5");
  EXPECT_NEAR(play.dump()["time"].get<double>() - d["time"].get<double>(), 0.5, 1e-3);
}

TEST(Settle, BadArgumentsAreBadLines) {
  GamePlay play;
  for (const char* line : {"settle x", "settle -1", "settle 61", "settle 1 2", "settle nan"})
    EXPECT_NE(play.try_line(line), "") << line;
}

}  // namespace
