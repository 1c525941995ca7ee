/*
 * Writes a config.json into a temporary directory, loads it and compares the settings and the log
 * with what is expected. Good input changes only the settings it names and logs nothing; bad input
 * leaves the defaults and logs one warning.
 */
#include "game/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/files.h"
#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(GameConfig, ReadsTheTextsItKnows) {
  test_support::TempDir dir;
  test_support::write_file(dir / "config.json",
                           R"({"video_channel": "https://example.org/c", "ad_game_id": "x"})");
  skimlark::LogCapture log;
  game::GameConfig config;
  config.load(dir.path());
  EXPECT_EQ(config.video_channel, "https://example.org/c");
  EXPECT_EQ(config.ad_game_id, "x");
  // The file leaves out store_link. Comparing with a fresh GameConfig keeps the test valid when
  // the default changes.
  EXPECT_EQ(config.store_link, game::GameConfig().store_link);
  EXPECT_TRUE(log.lines().empty());
}

// Each bad config.json: one warning line naming the file, and the defaults. A FIFO or a link to
// /dev/zero is refused at once rather than blocking start-up or growing without end.
TEST(GameConfig, BadFilesWarnOnceAndKeepTheDefaults) {
  // In the first case the text is 15 characters long and stops where a value should begin, so the
  // error is reported at column 16.
  const struct {
    const char* name;
    const char* text;     // written as the file; null for the special files below
    const char* warning;  // what follows "<file>: "
  } cases[] = {
      {"not JSON", "{\"store_link\": ", "line 1, column 16: syntax error"},
      {"not an object", "[1]", "expected an object; the default settings are used"},
      {"a number", R"({"video_channel": 3})", "$.video_channel: expected a string; the default is used"},
      {"unknown", R"({"colour": "red"})",
       "$.colour: unknown setting (known: store_link, video_channel, ad_game_id)"},
      {"fifo", nullptr, "cannot be read (not a regular file); the default settings are used"},
      {"link", nullptr,
       "cannot be read (a symbolic link, not a regular file); the default settings are used"},
      {"too big", nullptr,
       "cannot be read (larger than the limit of 1048576 bytes); the default settings are used"},
  };
  for (const auto& c : cases) {
    // The names "fifo" and "link" also choose how the file is made below; any other case without
    // text becomes the oversized file. Renaming a case can thus change what it tests.
    if (test_support::kNoFifos && std::string(c.name) == "fifo") continue;
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    const fs::path file = dir / "config.json";
    if (c.text) {
      test_support::write_file(file, c.text);
    } else if (std::string(c.name) == "fifo") {
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    } else if (std::string(c.name) == "link") {
      fs::create_symlink("/dev/zero", file);
    } else {
      test_support::write_file(file, "");
      // One byte past the cap, 1048577 bytes, is the smallest size that must be refused.
      fs::resize_file(file, skimlark::kConfigCap + 1);
    }
    skimlark::LogCapture log;
    game::GameConfig config;
    // A value already in the object must not survive a failed load.
    config.video_channel = "stale";
    config.load(dir.path());
    EXPECT_EQ(config.video_channel, "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, skimlark::LogType::Warning);
    // The extra 2 covers the colon and space after the file name.
    EXPECT_EQ(log.lines()[0].text.substr(0, file.string().size() + 2), file.string() + ": ");
    EXPECT_NE(log.lines()[0].text.find(c.warning), std::string::npos) << log.lines()[0].text;
  }
}

}  // namespace
