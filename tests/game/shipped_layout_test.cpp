// The shipped scenes fit on screen in every language they show: every screen of the game in its
// six languages and the localization demo in each locale it enables, with both pseudo-locales,
// measured by check-layout with the window's own fonts.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The layout problems of the run's dumps, one line each; "" when there were none.
std::string Problems(const test_support::ChildResult& run) {
  std::string out;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const json dump = json::parse(line);
    // A dump with no "layout" member must not count as a clean one, so this returns a non-empty
    // text that fails the caller's comparison with "". The check also has to come before the loop,
    // because looking up a missing key in a const json object is not allowed.
    if (!dump.contains("layout")) return "a dump without layout";
    for (const json& p : dump["layout"])
      out += p["kind"].get<std::string>() + " " + p["path"].get<std::string>() + " '" +
             p["text"].get<std::string>() + "' " + p["amount"].dump() + " " + p.value("other", "") + "\n";
  }
  return out;
}

class ShippedLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = test_support::built_program("skimlark");
    if (!fs::exists(program_)) GTEST_SKIP() << "skimlark is not built";
  }
  // The fixed options go in front of the caller's and the script path goes last, so {"--lang",
  // "German"} ends up between the data directory and the script.
  test_support::ChildResult Run(std::vector<std::string> args, const std::string& script) {
    test_support::write_file(dir_ / "script.txt", script);
    args.insert(args.begin(), {program_.string(), "--headless", "--seed", "1", "--now", "2026-01-05T10:00:00",
                               "--data-dir", (dir_ / "data").string()});
    args.push_back((dir_ / "script.txt").string());
    // The runs of one test share dir_, so the data saved under one language is deleted before the
    // next run starts.
    fs::remove_all(dir_ / "data");
    test_support::ChildResult run = test_support::run_child(args, dir_.path());
    // GTEST_SKIP can only leave the function it stands in, so the missing fonts are just noted
    // here. Each test looks at skipped_ right after Run, before it checks the exit code.
    if (run.err.find("check-layout needs the fonts") != std::string::npos) skipped_ = true;
    return run;
  }
  test_support::TempDir dir_;
  fs::path program_;
  bool skipped_ = false;
};

TEST_F(ShippedLayout, EveryScreenOfTheGameFitsInAllSixLanguages) {
  // The path is resolved against the test's own working directory, which must be the one that
  // holds tests/.
  const std::string script = test_support::read_file(fs::absolute("tests/game/data/layout_screens.script"));
  for (const char* lang : {"English", "Spanish", "French", "Portuguese", "German", "Italian"}) {
    test_support::ChildResult run = Run({"--lang", lang}, script);
    if (skipped_) GTEST_SKIP() << "this build cannot measure texts (no SDL_ttf backend or fonts)";
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Problems(run), "") << lang;
  }
}

TEST_F(ShippedLayout, TheLocalizationDemoFitsInEveryLocaleAndPseudoLocale) {
  std::string script = "frames 2\n";
  // All nine locales go through one process. For "fr" the script gains "locale fr", "frames 1" and
  // "check-layout", so a frame runs between the switch and the measuring. The single "dump" added
  // at the end gives Problems its only line to read.
  for (const char* locale : {"en", "fr", "de", "es", "es-MX", "ar", "he", "en-XA", "ar-XB"})
    script += std::string("locale ") + locale + "\nframes 1\ncheck-layout\n";
  test_support::ChildResult run =
      Run({"--scene", fs::absolute("assets/scenes/localization_demo.json").string()}, script + "dump\n");
  if (skipped_) GTEST_SKIP() << "this build cannot measure texts (no SDL_ttf backend or fonts)";
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Problems(run), "");
}

}  // namespace
