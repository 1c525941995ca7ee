// Several starts of `skimlark --headless` on one data directory, with the clock moved forward.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using json = nlohmann::json;

// What one run of the program left behind: its exit status, one parsed JSON object per line of
// standard output, and the text of standard error. The status stays at -1 until a run fills it in.
struct Outcome {
  int status = -1;
  std::vector<json> dumps;
  std::string errors;
};

class MetaEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The constant doubles as condition and reason: when it is set, its text becomes the skip
    // message.
    if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
    program = test_support::built_program("skimlark").string();
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "no skimlark program at " << program;
  }

  /// Runs one start of the game at local time `now` with `script`; extra options after.
  Outcome start(const std::string& now, const std::string& script, std::vector<std::string> extra = {}) {
    // The script is overwritten by each start, while the data directory beside it stays. That is
    // how settings from one start reach the next within a test.
    test_support::write_file(dir / "script.txt", script);
    std::vector<std::string> args = {
        program, "--headless", "--scene", "assets/scenes/game.json", "--data-dir", (dir / "data").string(),
        "--now", now};
    // Extra options go in before the script path, which has to remain the last argument.
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back((dir / "script.txt").string());
    const test_support::ChildResult child = test_support::run_child(args, dir.path());
    Outcome run{child.exit_code, {}, child.err};
    std::istringstream out(child.out);
    // Standard output must hold nothing but JSON lines, since a line that doesn't parse throws and
    // fails the test.
    for (std::string line; std::getline(out, line);) run.dumps.push_back(json::parse(line));
    return run;
  }

  static bool active(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"])
      if (o["path"] == path) return o["active"].get<bool>();
    // An unknown path records a failure as well as returning false, so a check that expects a
    // hidden screen can't pass on a misspelt path.
    ADD_FAILURE() << "no object " << path;
    return false;
  }

  test_support::TempDir dir;
  std::string program;
};

TEST_F(MetaEndToEnd, TheStreakOverDailyStartsAndTheClaimedCoinsStay) {
  // The starts lie 24 hours and 5 seconds apart, so a full day has passed each time.
  const char* days[] = {"2026-03-01T10:00:00", "2026-03-02T10:00:05", "2026-03-03T10:00:10",
                        "2026-03-04T10:00:15"};
  // The offer doubles with each day of the streak, and the claimed total grows as 20, 60, 140,
  // 300.
  const int offers[] = {20, 40, 80, 160};
  int total = 0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(days[i]);
    const Outcome run = start(days[i], "wait 2.5\ndump\ncall Claim\ndump\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[0]["fields"]["daliyreward"], offers[i]);
    EXPECT_TRUE(active(run.dumps[0], "Canvas/dailyrewardscreen"));
    total += offers[i];
    EXPECT_EQ(run.dumps[1]["settings"]["totalcoins"], total);
    EXPECT_FALSE(active(run.dumps[1], "Canvas/dailyrewardscreen"));
    // Every start adds two; of the earlier ones only the last start's two-day reminder is still
    // to come (the others have been shown).
    EXPECT_EQ(run.dumps[1]["reminders"].size(), i == 0 ? 2u : 3u);
  }
  // Not quite eight hours after the fourth start there is no new offer, and PlayDate keeps the
  // time of the start that paid.
  const Outcome same_day = start("2026-03-04T18:00:00", "wait 2.5\ndump\n");
  EXPECT_EQ(same_day.dumps.at(0)["fields"]["daliyreward"], 0);
  EXPECT_EQ(same_day.dumps.at(0)["settings"]["PlayDate"], "2026-03-04T10:00:15");
}

TEST_F(MetaEndToEnd, TheRatingPromptAtTheFifthStartAndNeverAfterRating) {
  start("2026-03-01T10:00:00", "frames 1\ncall Howtoplay\n");
  // The start above was the first, so these are the second to the fourth. Reading dumps with at(0)
  // turns a run without output into a reported exception.
  for (int i = 2; i <= 4; ++i)
    EXPECT_FALSE(active(start("2026-03-01T11:00:00", "frames 1\ndump\n").dumps.at(0), "Canvas/ratescreen"));
  const Outcome fifth = start("2026-03-01T12:00:00", "frames 1\ndump\ncall Ratescreenrate\ndump\n");
  ASSERT_EQ(fifth.status, 0) << fifth.errors;
  EXPECT_TRUE(active(fifth.dumps.at(0), "Canvas/ratescreen"));
  EXPECT_EQ(fifth.dumps.at(1)["settings"]["rateshow"], 1);
  EXPECT_EQ(fifth.dumps.at(1)["links"], json::parse(R"(["market://details?id=com.Orrinvale.Skimlark"])"));
  // Starts 6 to 16 take in the tenth and the fifteenth, so a prompt that returned at multiples of
  // five would be caught.
  for (int i = 0; i < 11; ++i)
    EXPECT_FALSE(active(start("2026-03-01T13:00:00", "frames 1\ndump\n").dumps.at(0), "Canvas/ratescreen"));
}

TEST_F(MetaEndToEnd, APurchaseBoughtWithVideoCoinsSurvivesARestart) {
  std::string script = "wait 2.5\ncall Claim\n";  // 20 coins
  // The frame after the request puts the advert on show before the script ends it, and the two
  // frames after that let the result arrive. Four videos at 25 coins on top of the claimed 20 make
  // 120.
  for (int i = 0; i < 4; ++i) script += "call Extracoins\nframes 1\nad finished\nframes 2\n";
  script += "dump\ncall Store\ncall BallYellow\ndump\n";
  const Outcome first = start("2026-03-01T10:00:00", script);
  ASSERT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(first.dumps.at(0)["fields"]["totalcoins"], 120);
  EXPECT_EQ(first.dumps.at(0)["events"].size(), 4u);
  EXPECT_EQ(first.dumps.at(0)["events"][0], json::parse(R"({"name": "VideoAd", "params": {"VAd": "VAds"}})"));
  // The yellow ball costs 100, which leaves 20. The second start must read back both the purchase
  // and this remainder.
  EXPECT_EQ(first.dumps.at(1)["fields"]["totalcoins"], 20);

  const Outcome second = start("2026-03-01T11:00:00", "frames 1\ndump\n");
  const json& fields = second.dumps.at(0)["fields"];
  EXPECT_EQ(fields["ownyellow"], 1);
  EXPECT_EQ(fields["playercolor"], 1);
  EXPECT_EQ(fields["color"], "Yellow");
  EXPECT_EQ(fields["totalcoins"], 20);
  EXPECT_TRUE(second.dumps.at(0)["events"].empty()) << "dump lists this run's events";
  std::ifstream events(dir / "data" / "events.jsonl");
  int lines = 0;
  for (std::string line; std::getline(events, line);) ++lines;
  EXPECT_EQ(lines, 4) << "while the file keeps every run's";
}

TEST_F(MetaEndToEnd, AdsNeverAndAStrayAdLine) {
  // With no advert available the request leaves no trace: no event is logged and the morecoins
  // flag stays clear.
  const Outcome never = start("2026-03-01T10:00:00", "frames 2\ncall Extracoins\ndump\n", {"--ads", "never"});
  ASSERT_EQ(never.status, 0) << never.errors;
  EXPECT_TRUE(never.dumps.at(0)["events"].empty());
  EXPECT_FALSE(never.dumps.at(0)["fields"]["morecoins"].get<bool>());

  // Ending an advert when none is showing is a script error. The run stops with status 2, and the
  // message points to the second line of the script.
  const Outcome stray = start("2026-03-01T10:00:00", "frames 1\nad finished\n");
  EXPECT_EQ(stray.status, 2);
  EXPECT_NE(stray.errors.find(":2:"), std::string::npos) << stray.errors;
  EXPECT_NE(stray.errors.find("no advert is on show"), std::string::npos) << stray.errors;
}

}  // namespace
