// End-to-end runs of `skimlark --headless` on the game scene, with a fresh data directory.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path skimlark_binary() {
  const char* build = std::getenv("SKIMLARK_BUILD_DIR");
  return build ? fs::path(build) / "app" / "skimlark" : fs::path();
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct RunResult {
  int status = -1;
  std::vector<json> dumps;
};

// Runs the script through the program and parses every dump line.
RunResult run_script(const test_support::TempDir& dir, const std::string& script,
                     const std::string& lang = "English") {
  const fs::path script_file = dir / "script.txt";
  std::ofstream(script_file) << script;
  const std::string command = quoted(skimlark_binary().string()) + " --headless --seed 3 --lang " + lang +
                              " --data-dir " + quoted((dir / "data").string()) + " " +
                              quoted(script_file.string()) + " 2>" + quoted((dir / "stderr.txt").string());
  RunResult run;
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return run;
  std::string line;
  char buffer[1 << 16];
  while (std::fgets(buffer, sizeof buffer, out)) {
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      run.dumps.push_back(json::parse(line));
      line.clear();
    }
  }
  run.status = ::pclose(out);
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

// Holds the ball in the middle of the field with taps so that it meets the walls; with this
// seed the round's end comes from a red wall at full health.
const char* kRedWallRound = R"(frames 1
call Howtoplay
call Startb
wait 1.1
# the first round's start check fails and the round restarts by itself
wait 6
dump
)";

TEST_F(Skimlark, RoundEndingOnARedWallSavesAndTheNextStartRestores) {
  std::string script = kRedWallRound;
  for (int second = 0; second < 90; ++second) {
    for (int i = 0; i < 4; ++i) script += "tap\nframes 15\n";
    script += "dump\n";
  }
  const RunResult run = run_script(dir, script);
  ASSERT_EQ(run.status, 0);
  // Find the round's end: the first dump after the restart with the end screen shown.
  std::size_t end = 0;
  for (std::size_t i = 1; i < run.dumps.size() && end == 0; ++i)
    if ((*object_named(run.dumps[i], "endscreen"))["active"] == true) end = i;
  ASSERT_GT(end, 1u) << "the round never ended";
  const json& before = run.dumps[end - 1]["fields"];
  const json& after = run.dumps[end];
  EXPECT_EQ(before["health"], 2) << "a red wall ends the round at full health";
  const int highscore = after["fields"]["highscore"];
  EXPECT_GT(highscore, 0);
  EXPECT_EQ(setting(after, "highscore"), highscore);
  EXPECT_EQ(setting(after, "totalcoins"), after["fields"]["totalcoins"]);
  EXPECT_EQ(setting(after, "totaltokens"), after["fields"]["totaltokens"]);

  const RunResult again = run_script(dir, "frames 1\ndump\n");
  ASSERT_EQ(again.status, 0);
  const json& restored = again.dumps.at(0);
  EXPECT_EQ(restored["fields"]["highscore"], highscore);
  EXPECT_EQ(restored["fields"]["totalcoins"], after["fields"]["totalcoins"]);
  EXPECT_EQ(restored["fields"]["numberoftimesplayed"], 2);
  EXPECT_EQ((*object_named(restored, "highscorecard2"))["text"], "Highscore " + std::to_string(highscore));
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
