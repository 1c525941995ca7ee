/*
 * Tests that LocalNotifications keeps channels and reminders across restarts, and how it treats a
 * reminders.json it cannot use. A start is imitated by constructing an object over the fake
 * clock's platform and opening a temporary directory; a restart is a further object opened on the
 * same directory. Several tests prepare reminders.json by hand before open, then check the
 * schedule, the captured log lines and the files left behind. What is sent reaches the disk on
 * flush or when the object goes away, so one of these must come before the next object opens the
 * directory.
 */
#include "sdk/notifications.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace {

using sdk::LocalNotifications;
using skimlark::LocalDateTime;

// Everything but the id is fixed, so two calls with one id compare equal; the restart test relies
// on this to check a reloaded channel field by field.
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

// Binary mode writes the bytes unchanged, which lets the damage test compare the moved file with
// the original text exactly.
void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The stand-in asks its platform's clock which reminders have been shown; tests set it.
struct Clock {
  explicit Clock(LocalDateTime at) { set(at); }
  void set(LocalDateTime at) {
    // The time is captured by value, so the clock stands still until the next set replaces the
    // function.
    platform.local_now = [at] { return at; };
  }
  skimlark::Platform platform;
};

TEST(LocalNotifications, ALaterStartSeesEarlierChannelsAndReminders) {
  test_support::TempDir dir;
  const LocalDateTime ten{2026, 3, 1, 10, 0, 0};
  Clock clock(ten);
  {
    // There is no flush in this block: the second object finds the data only because it is written
    // by the time this one is destroyed.
    LocalNotifications first{clock.platform};
    first.open(dir.path());
    first.register_channel(channel("channel_id"));
    EXPECT_EQ(first.send_notification(reminder("one", ten), "channel_id"), 1);
    EXPECT_EQ(first.send_notification(reminder("two", ten.plus_seconds(60)), "channel_id"), 2);
  }
  LocalNotifications second{clock.platform};
  second.open(dir.path());
  ASSERT_EQ(second.channels().size(), 1u);
  EXPECT_EQ(second.channels()[0], channel("channel_id"));
  ASSERT_EQ(second.scheduled().size(), 2u);
  EXPECT_EQ(second.scheduled()[1].notification, reminder("two", ten.plus_seconds(60)));
  EXPECT_EQ(second.send_notification(reminder("three", ten), "channel_id"), 3) << "identifiers go on";
  // Index 2 is the new reminder only if both stored ones survived the send. "one" is due at
  // 10:00:00, exactly the clock's time, so a reminder due now does not yet count as passed.
  EXPECT_EQ(second.reminders_json()[2], nlohmann::ordered_json::parse(R"(
    {"title": "Skimlark", "text": "three", "fire_time": "2026-03-01T10:00:00", "channel": "channel_id"})"));
  EXPECT_FALSE(std::filesystem::exists(dir / "reminders.json.tmp"))
      << "the temporary file is renamed into place";
}

TEST(LocalNotifications, AnUnregisteredChannelSchedulesNothing) {
  Clock clock(LocalDateTime{2026, 3, 1, 10, 0, 0});
  skimlark::LogCapture log;
  LocalNotifications notes{clock.platform};
  // Identifiers start at 1, so -1 cannot be mistaken for a scheduled reminder.
  EXPECT_EQ(notes.send_notification(reminder("lost", {}), "channel_id"), -1);
  EXPECT_TRUE(notes.scheduled().empty());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].type, skimlark::LogType::Warning);
  EXPECT_NE(log.lines()[0].text.find("channel_id"), std::string::npos);
}

TEST(LocalNotifications, ADamagedFileIsMovedAsideAndANewOneStarted) {
  Clock clock(LocalDateTime{2026, 3, 1, 10, 0, 0});
  // Each text fails at a different depth: cut-off JSON, valid JSON of the wrong type, then a
  // single bad value in an otherwise well-formed entry. Even the last two condemn the whole file,
  // not just the entry.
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
    // The capture must exist before open, which is where the damage is logged.
    skimlark::LogCapture log;
    LocalNotifications notes{clock.platform};
    notes.open(dir.path());
    EXPECT_TRUE(notes.scheduled().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, skimlark::LogType::Error);
    std::ifstream aside(dir / "reminders.json.damaged-1", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), text) << "the damaged text is kept";

    notes.register_channel(channel("channel_id"));
    // `notes` is still alive when `again` opens the directory, so the file has to be written
    // explicitly here.
    notes.flush();
    LocalNotifications again{clock.platform};
    again.open(dir.path());
    EXPECT_EQ(again.channels().size(), 1u) << "the new file reads back";
  }
}

// A FIFO or a link named reminders.json is not read (which would block start-up, or read
// outside the data directory): it is moved aside and a new file started.
TEST(LocalNotifications, AFileThatIsNotRegularIsMovedAsideWithoutBeingRead) {
  Clock clock(LocalDateTime{2026, 3, 1, 10, 0, 0});
  if (test_support::kNoFifos) GTEST_SKIP() << test_support::kNoFifos;
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"fifo", "not a regular file"}, {"link", "a symbolic link, not a regular file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    const std::filesystem::path file = dir / "reminders.json";
    // The link's target is deliberately valid: if open followed the link, it would load without
    // complaint and the expected log line would be missing.
    write_file(dir / "outside.json", R"({"channels": [], "reminders": []})");
    if (std::string(c.name) == "fifo")
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    else
      std::filesystem::create_symlink(dir / "outside.json", file);
    skimlark::LogCapture log;
    LocalNotifications notes{clock.platform};
    notes.open(dir.path());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "The file " + file.string() + " is damaged (" + c.reason +
                                       "); it was moved to " + file.string() +
                                       ".damaged-1 and a new one is started.");
    notes.register_channel(channel("channel_id"));
    notes.flush();
    // symlink_status does not follow links; plain status would also accept a link that was still
    // in place and pointed to outside.json.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    // Unchanged text shows that the flush did not write through the link.
    EXPECT_EQ(test_support::read_file(dir / "outside.json"), R"({"channels": [], "reminders": []})");
  }
}

// A start writes the file once, however many channels and reminders it adds; the reminders
// whose time has passed are dropped at the first one it schedules.
TEST(LocalNotifications, AStartDropsShownRemindersAndWritesOnce) {
  test_support::TempDir dir;
  const LocalDateTime ten{2026, 3, 1, 10, 0, 0};
  Clock clock(ten);
  {
    LocalNotifications first{clock.platform};
    first.open(dir.path());
    first.register_channel(channel("channel_id"));
    first.send_notification(reminder("in a day", ten.plus_seconds(86400)), "channel_id");
    first.send_notification(reminder("in two days", ten.plus_seconds(2 * 86400)), "channel_id");
    EXPECT_FALSE(std::filesystem::exists(dir / "reminders.json")) << "nothing written before flush";
    first.flush();
  }
  const auto written = std::filesystem::last_write_time(dir / "reminders.json");
  // One second past the first reminder's time (86401 against 86400), while the second, at 172800,
  // is still ahead.
  clock.set(ten.plus_seconds(86400 + 1));
  LocalNotifications second{clock.platform};
  second.open(dir.path());
  EXPECT_EQ(second.scheduled().size(), 2u) << "nothing is dropped before the start schedules";
  second.send_notification(reminder("again", ten.plus_seconds(3 * 86400)), "channel_id");
  // Two loaded, one dropped and one added leaves two.
  ASSERT_EQ(second.scheduled().size(), 2u);
  EXPECT_EQ(second.scheduled()[0].notification.text, "in two days");
  EXPECT_EQ(second.scheduled()[1].notification.text, "again");
  // An unchanged write time shows that neither the drop nor the send touched the file, as `second`
  // has not been flushed.
  EXPECT_EQ(std::filesystem::last_write_time(dir / "reminders.json"), written);
}

// Identifiers in the file are checked: out of range is damage, the largest one does not make
// the next overflow. A fire time past year 9999 is kept at its last second.
TEST(LocalNotifications, IdentifiersAndFireTimesStayInRange) {
  Clock clock(LocalDateTime{2026, 3, 1, 10, 0, 0});
  // Two values below the first valid identifier, 1, and one just above the largest 32-bit int,
  // 2147483647.
  for (const char* id : {"0", "-1", "2147483648"}) {
    SCOPED_TRACE(id);
    test_support::TempDir dir;
    write_file(dir / "reminders.json", std::string(R"({"channels": [], "reminders": [{"id": )") + id +
                                           R"(, "channel": "c", "fire_time": "2026-03-02T10:00:00"}]})");
    skimlark::LogCapture log;
    LocalNotifications notes{clock.platform};
    notes.open(dir.path());
    EXPECT_TRUE(notes.scheduled().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "reminders.json.damaged-1"));
  }
  test_support::TempDir dir;
  // The largest valid identifier loads, and so does a channel that gives nothing but its id.
  write_file(dir / "reminders.json", R"({"channels": [{"id": "c"}], "reminders": [{"id": 2147483647,
      "channel": "c", "fire_time": "2026-03-02T10:00:00"}]})");
  LocalNotifications notes{clock.platform};
  notes.open(dir.path());
  ASSERT_EQ(notes.scheduled().size(), 1u);
  // Started after open, so the single line expected below comes from the send.
  skimlark::LogCapture log;
  // Noon on 31 December 9999 plus two days would fall in year 10000, so 23:59:59 on that 31
  // December is kept instead. The identifier after 2147483647 would not fit either: the stored
  // reminder becomes 1 and this one gets 2.
  const int id = notes.send_notification(
      reminder("late", LocalDateTime{9999, 12, 31, 12, 0, 0}.plus_seconds(2 * 86400)), "c");
  EXPECT_EQ(id, 2);
  EXPECT_EQ(notes.scheduled()[0].id, 1) << "numbered afresh";
  EXPECT_EQ(notes.scheduled()[1].notification.fire_time, (LocalDateTime{9999, 12, 31, 23, 59, 59}));
  ASSERT_EQ(log.lines().size(), 1u);
  notes.flush();
  // Reading back both reminders shows that the capped time was written in a form the loader
  // accepts.
  LocalNotifications again{clock.platform};
  again.open(dir.path());
  EXPECT_EQ(again.scheduled().size(), 2u) << "the file reads back";
}

}  // namespace
