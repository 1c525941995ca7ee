// End-to-end runs of `skimlark --headless` on the game scene, with a fresh data directory.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path skimlark_binary() { return test_support::built_program("skimlark"); }

struct RunResult {
  int status = -1;
  std::vector<json> dumps;
};

// Runs the script through the program and parses every dump line.
RunResult run_script(const test_support::TempDir& dir, const std::string& script,
                     const std::string& lang = "English") {
  test_support::write_file(dir / "script.txt", script);
  const test_support::ChildResult child = test_support::run_child(
      {skimlark_binary().string(), "--headless", "--seed", "3", "--now", "2026-01-05T10:00:00", "--lang",
       lang, "--data-dir", (dir / "data").string(), (dir / "script.txt").string()},
      dir.path());
  RunResult run{child.exit_code, {}};
  std::istringstream out(child.out);
  for (std::string line; std::getline(out, line);) run.dumps.push_back(json::parse(line));
  return run;
}

const json* object_named(const json& dump, const std::string& name) {
  for (const json& o : dump["objects"])
    if (o["name"] == name) return &o;
  return nullptr;
}

int setting(const json& dump, const std::string& key) {
  const json& settings = dump["settings"];
  if (settings.is_object()) return settings.value(key, -1);
  for (const json& entry : settings)
    if (entry.value("key", "") == key) return entry.value("value", -1);
  return -1;
}

class Skimlark : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
    if (!fs::exists(skimlark_binary())) GTEST_SKIP() << "skimlark is not built";
  }
  test_support::TempDir dir;
};

TEST_F(Skimlark, FirstLaunch) {
  const RunResult run = run_script(dir, "frames 1\ndump\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.dumps.size(), 1u);
  const json& d = run.dumps[0];
  EXPECT_EQ(d["fields"]["numberoftimesplayed"], 1);
  EXPECT_EQ(d["fields"]["dmultiplier"], 10);
  EXPECT_EQ(d["fields"]["play"], "ball");
  EXPECT_EQ(d["fields"]["bluewall"], "blue wall");
  EXPECT_EQ(setting(d, "numberoftimesplayed"), 1);
  const json* howto = object_named(d, "howtoplay");
  ASSERT_NE(howto, nullptr);
  EXPECT_EQ((*howto)["active"], true);
  EXPECT_EQ((*object_named(d, "mutebuttontext"))["text"], "Sounds off.");
  EXPECT_EQ((*object_named(d, "totalcoin"))["text"], "Coins 0");
}

// The script of a round: the first round after start-up fails its start check and restarts by
// itself; 305 frames after Startb the second round's Startgame has run. From there taps hold the
// ball near height 5.5 (a tap whenever it falls below that faster than 2 units per second, as
// planned from the ball's free flight), dumping every third frame. With seed 3 this round meets a
// red wall at full health after about 11 seconds.
std::string red_wall_round_script() {
  std::string script = "frames 1\ncall Howtoplay\ncall Startb\nframes 305\ndump\n";
  double y = 10.0, v = 0.0;
  for (int frame = 0; frame < 60 * 30; ++frame) {
    v += -9.81 * (1.0 / 60.0);
    y += v * (1.0 / 60.0);
    if (y < 5.5 && v < -2.0) {
      v += 5.0;
      script += "tap\n";
    }
    script += "frames 1\n";
    if (frame % 3 == 2) script += "dump\n";
  }
  return script;
}

TEST_F(Skimlark, RoundEndingOnARedWallSavesAndTheNextStartRestores) {
  const RunResult run = run_script(dir, red_wall_round_script());
  ASSERT_EQ(run.status, 0);
  ASSERT_FALSE(run.dumps.empty());
  ASSERT_EQ(run.dumps[0]["fields"]["player"], true);
  ASSERT_EQ(run.dumps[0]["fields"]["firstplay"], false);
  std::size_t end = 0;
  for (std::size_t i = 1; i < run.dumps.size() && end == 0; ++i) {
    EXPECT_EQ(run.dumps[i - 1]["fields"]["health"], 2) << "no blue wall on the way";
    if (run.dumps[i]["fields"]["gamestart"] == false) end = i;
  }
  ASSERT_GT(end, 0u) << "the round never ended";
  // Neither the ground nor the ceiling: the ball was mid-field at full health, so a red wall.
  const json& ball = *object_named(run.dumps[end - 1], "ball");
  EXPECT_GT(ball["position"][1].get<double>(), 2.0);
  EXPECT_LT(ball["position"][1].get<double>(), 11.0);
  const json& after = run.dumps[end];
  EXPECT_EQ((*object_named(after, "endscreen"))["active"], true);
  const int highscore = after["fields"]["highscore"];
  EXPECT_GT(highscore, 0);
  EXPECT_EQ(setting(after, "highscore"), highscore);
  EXPECT_EQ(setting(after, "totalcoins"), after["fields"]["totalcoins"]);
  EXPECT_EQ(setting(after, "totaltokens"), after["fields"]["totaltokens"]);
  // The summary shows the displayed score of that moment, which a pending count-up step may
  // have moved on since.
  const std::string summary = (*object_named(after, "endscreent"))["text"];
  EXPECT_EQ(summary.rfind("Total:\nCoins: " + std::to_string(after["fields"]["totalcoins"].get<int>()) +
                              "\nLife Tokens: " + std::to_string(after["fields"]["totaltokens"].get<int>()) +
                              "\nHighscore: " + std::to_string(highscore) + "\nScore:\n",
                          0),
            0u)
      << summary;

  // Contacts still count on the end screen, so compare the next start with the run's last state.
  const json& last = run.dumps.back();
  const RunResult again = run_script(dir, "frames 1\ndump\n");
  ASSERT_EQ(again.status, 0);
  const json& restored = again.dumps.at(0);
  EXPECT_EQ(restored["fields"]["highscore"], setting(last, "highscore"));
  EXPECT_GE(restored["fields"]["highscore"], highscore);
  EXPECT_EQ(restored["fields"]["totalcoins"], setting(last, "totalcoins"));
  EXPECT_EQ(restored["fields"]["totaltokens"], setting(last, "totaltokens"));
  EXPECT_EQ(restored["fields"]["numberoftimesplayed"], 2);
  EXPECT_EQ((*object_named(restored, "highscorecard2"))["text"],
            "Highscore " + std::to_string(setting(last, "highscore")));
  EXPECT_EQ((*object_named(restored, "howtoplay"))["active"], false);
}

TEST_F(Skimlark, LanguageOptionPicksTheInterfaceLanguage) {
  const RunResult run = run_script(dir, "frames 1\ndump\n", "Portuguese");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.dumps.at(0)["fields"]["Lang"], 3);
  EXPECT_EQ((*object_named(run.dumps[0], "coincard"))["text"], "Moedas: 0");
}

TEST_F(Skimlark, SameSeedAndScriptGiveTheSameDumps) {
  const std::string script = "frames 1\ncall Howtoplay\ncall Startb\nwait 8\ntap\nwait 2\ndump\n";
  const RunResult first = run_script(dir, script);
  test_support::TempDir other;
  const RunResult second = run_script(other, script);
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(first.dumps.size(), 1u);
  ASSERT_EQ(second.dumps.size(), 1u);
  EXPECT_EQ(first.dumps[0].dump(), second.dumps[0].dump());
}

}  // namespace

namespace {

// A press on "Play" is also a touch that kicks the ball while gravity is still off: the top of
// the field must stop it there, and the round must go on.
TEST_F(Skimlark, PressingPlayKicksTheBallAgainstTheTopAndTheRoundGoesOn) {
  const RunResult run = run_script(dir,
                                   "frames 1\n"
                                   "press Canvas/howtoplay/How to play OK\nrelease\n"
                                   "wait 2.5\n"
                                   "press Canvas/dailyrewardscreen/Claim button\nrelease\n"
                                   "press Canvas/Startscreen/startbutton\nrelease\n"
                                   "press 270 540\nrelease\n"  // where Play was: hidden now, a touch only
                                   "wait 0.95\ndump\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.dumps.size(), 1u);
  const json& before_gravity = run.dumps[0];
  EXPECT_EQ(before_gravity["fields"]["gameover"], false);
  EXPECT_EQ(before_gravity["fields"]["gamestart"], true);
  EXPECT_EQ((*object_named(before_gravity, "endscreen"))["active"], false);
  const json* ball = object_named(before_gravity, "ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_NEAR((*ball)["position"][1].get<double>(), 12.0 - 0.35, 1e-3);  // resting against the top
}

}  // namespace
