#include "sdk/notifications.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::LocalDateTime;
using sdk::LocalNotifications;

sdk::NotificationChannel channel(std::string id) {
  sdk::NotificationChannel c;
  c.id = std::move(id);
  c.name = "Default Channel";
  c.description = "Generic notifications";
  c.importance = sdk::Importance::High;
  return c;
}

sdk::Notification reminder(std::string text, LocalDateTime when) {
  sdk::Notification n;
  n.title = "Skimlark";
  n.text = std::move(text);
  n.fire_time = when;
  return n;
}

void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(LocalNotifications, ALaterStartSeesEarlierChannelsAndReminders) {
  test_support::TempDir dir;
  const LocalDateTime ten{2026, 3, 1, 10, 0, 0};
  {
    LocalNotifications first;
    first.open(dir.path());
    first.register_channel(channel("channel_id"));
    EXPECT_EQ(first.send_notification(reminder("one", ten), "channel_id"), 1);
    EXPECT_EQ(first.send_notification(reminder("two", ten.plus_seconds(60)), "channel_id"), 2);
  }
  LocalNotifications second;
  second.open(dir.path());
  ASSERT_EQ(second.channels().size(), 1u);
  EXPECT_EQ(second.channels()[0], channel("channel_id"));
  ASSERT_EQ(second.scheduled().size(), 2u);
  EXPECT_EQ(second.scheduled()[1].notification, reminder("two", ten.plus_seconds(60)));
  EXPECT_EQ(second.send_notification(reminder("three", ten), "channel_id"), 3) << "identifiers go on";
  EXPECT_EQ(second.reminders_json()[2], nlohmann::ordered_json::parse(R"(
    {"title": "Skimlark", "text": "three", "fire_time": "2026-03-01T10:00:00", "channel": "channel_id"})"));
  EXPECT_FALSE(std::filesystem::exists(dir / "reminders.json.tmp"))
      << "the temporary file is renamed into place";
}

TEST(LocalNotifications, AnUnregisteredChannelSchedulesNothing) {
  engine::LogCapture log;
  LocalNotifications notes;
  EXPECT_EQ(notes.send_notification(reminder("lost", {}), "channel_id"), -1);
  EXPECT_TRUE(notes.scheduled().empty());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].type, engine::LogType::Warning);
  EXPECT_NE(log.lines()[0].text.find("channel_id"), std::string::npos);
}

TEST(LocalNotifications, ADamagedFileIsMovedAsideAndANewOneStarted) {
  const std::pair<const char*, std::string> cases[] = {
      {"not JSON", "{\"channels\": ["},
      {"wrong shape", R"({"channels": 3, "reminders": []})"},
      {"bad fire time",
       R"({"channels": [], "reminders": [{"id": 1, "channel": "c", "fire_time": "01/03/2026"}]})"},
      {"bad importance", R"({"channels": [{"id": "c", "importance": "loud"}], "reminders": []})"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    test_support::TempDir dir;
    write_file(dir / "reminders.json", text);
    engine::LogCapture log;
    LocalNotifications notes;
    notes.open(dir.path());
    EXPECT_TRUE(notes.scheduled().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, engine::LogType::Error);
    std::ifstream aside(dir / "reminders.json.damaged-1", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), text) << "the damaged text is kept";

    notes.register_channel(channel("channel_id"));
    LocalNotifications again;
    again.open(dir.path());
    EXPECT_EQ(again.channels().size(), 1u) << "the new file reads back";
  }
}

// A FIFO or a link named reminders.json is not read (which would block start-up, or read
// outside the data directory): it is moved aside and a new file started.
TEST(LocalNotifications, AFileThatIsNotRegularIsMovedAsideWithoutBeingRead) {
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"fifo", "not a regular file"}, {"link", "a symbolic link, not a regular file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    const std::filesystem::path file = dir / "reminders.json";
    write_file(dir / "outside.json", R"({"channels": [], "reminders": []})");
    if (std::string(c.name) == "fifo")
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    else
      std::filesystem::create_symlink(dir / "outside.json", file);
    engine::LogCapture log;
    LocalNotifications notes;
    notes.open(dir.path());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "The file " + file.string() + " is damaged (" + c.reason + "); it was moved to " +
                                       file.string() + ".damaged-1 and a new one is started.");
    notes.register_channel(channel("channel_id"));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    EXPECT_EQ(test_support::read_file(dir / "outside.json"), R"({"channels": [], "reminders": []})");
  }
}

}  // namespace
