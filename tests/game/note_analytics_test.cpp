/*
 * Checks the start-up side effects of the note and analytics components, and how the game's
 * configuration is loaded. The component tests start a world, add the component to its scene and
 * read back what the simulated services recorded. The configuration test needs no world and loads
 * one object repeatedly from a temporary directory.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "game/analytics.h"
#include "game/note.h"
#include "tests/game/meta_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using game_test::MetaTest;

class Reminders : public MetaTest {
 protected:
  void add_note() { world->scene.create_object("note").add_component<game::note>(); }
};

// Reminders accumulate: the second start, 3600 seconds later, adds its own pair an hour after the
// first pair and replaces nothing. In each pair the daily reward text fires a day before the other
// one.
TEST_F(Reminders, EveryStartUpSchedulesTwoMoreReminders) {
  test_support::TempDir dir;
  services.notifications.open(dir.path());
  platform.system_language = "French";  // the texts stay English
  start(false);
  add_note();
  now = now.plus_seconds(3600);
  services.notifications.open(dir.path());  // a later start-up reads the file
  start(false);
  add_note();

  const auto& channels = services.notifications.channels();
  // Two starts still leave two channels, since registering the same ids again adds none. The
  // assertion is fatal because the lines below index both entries.
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].id, "channel_id");
  EXPECT_EQ(channels[0].name, "Default Channel");
  EXPECT_EQ(channels[1].id, "channel_id2");
  EXPECT_EQ(channels[1].name, "Default Channel2");
  for (const auto& c : channels) {
    EXPECT_EQ(c.description, "Generic notifications");
    EXPECT_EQ(c.importance, sdk::Importance::High);
    EXPECT_FALSE(c.can_show_badge || c.enable_lights || c.enable_vibration || c.can_bypass_dnd);
  }
  // An ordered_json comparison also depends on the order of keys within each object, so reordering
  // the written fields would fail here.
  EXPECT_EQ(services.notifications.reminders_json(), nlohmann::ordered_json::parse(R"([
    {"title": "Skimlark", "text": "COME BACK FOR SOME MORE FUN!!!!", "fire_time": "2026-03-03T10:00:00", "channel": "channel_id"},
    {"title": "Skimlark", "text": "COME BACK FOR YOUR DAILY REWARD!!!", "fire_time": "2026-03-02T10:00:00", "channel": "channel_id2"},
    {"title": "Skimlark", "text": "COME BACK FOR SOME MORE FUN!!!!", "fire_time": "2026-03-03T11:00:00", "channel": "channel_id"},
    {"title": "Skimlark", "text": "COME BACK FOR YOUR DAILY REWARD!!!", "fire_time": "2026-03-02T11:00:00", "channel": "channel_id2"}
  ])"));
}

class RemindersAnalyticsStatus : public Reminders,
                                 public ::testing::WithParamInterface<sdk::DependencyStatus> {};

TEST_P(RemindersAnalyticsStatus, AnalyticsStartUpSwitchesCollectionOnEvenWhenTheCheckReportsAProblem) {
  const sdk::DependencyStatus status = GetParam();
  // The status has to be in place before the component is added, as the component's start-up
  // triggers the check that reads it.
  services.analytics.set_simulated_status(status);
  start(false);
  world->scene.create_object("analytics").add_component<game::analytics>();
  // Waits for the check to finish, as collection could otherwise be read before its result has
  // been handled.
  services.analytics.wait_for_checks();
  EXPECT_TRUE(services.analytics.collection_enabled());
  game::log_video_ad(services.analytics);
  EXPECT_EQ(services.analytics.events_json(),
            nlohmann::ordered_json::parse(R"([{"name": "VideoAd", "params": {"VAd": "VAds"}}])"));
}
INSTANTIATE_TEST_SUITE_P(Cases, RemindersAnalyticsStatus,
                         ::testing::Values(sdk::DependencyStatus::Available,
                                           sdk::DependencyStatus::UnavailableOther));

TEST(GameConfig, DefaultsAndTheDataDirectorysOverrides) {
  test_support::TempDir dir;
  game::GameConfig config;
  config.load(dir.path());
  EXPECT_EQ(config.store_link, "market://details?id=com.Orrinvale.Skimlark");
  EXPECT_EQ(config.video_channel, "");

  // The temporary stream is destroyed at the end of the statement, which closes the file and
  // flushes the text before load reads it.
  std::ofstream(dir / "config.json")
      << R"({"video_channel": "https://video.example/@makers", "ad_game_id": 42, "x": "1"})";
  // Capturing begins after the first load, and the count runs on across the later ones: two lines
  // for this file, then a third for the malformed one.
  skimlark::LogCapture log;
  config.load(dir.path());
  EXPECT_EQ(config.video_channel, "https://video.example/@makers");
  EXPECT_EQ(config.ad_game_id, game::GameConfig().ad_game_id) << "a wrong type keeps the default";
  EXPECT_EQ(log.lines().size(), 2u) << "one warning for the number, one for the unknown key";

  // The same config object is loaded again, so this also covers that a value from the previous
  // load does not linger when the new file cannot be parsed.
  std::ofstream(dir / "config.json") << "{not json";
  config.load(dir.path());
  EXPECT_EQ(config.video_channel, "") << "an unreadable file leaves the defaults";
  EXPECT_EQ(log.lines().size(), 3u);
}

}  // namespace
