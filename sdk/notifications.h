#pragma once

// Stand-in for the local-notification SDK: notification channels and reminders scheduled for a
// local time, kept in the data directory (reminders.json) so that a later start sees what
// earlier starts scheduled. Nothing is ever shown or cancelled.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"

namespace sdk {

enum class Importance { None, Min, Low, Default, High };

/// A notification channel. Attributes the game does not set stay at their zero values.
struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  Importance importance = Importance::Default;
  bool can_bypass_dnd = false;
  bool can_show_badge = false;
  bool enable_lights = false;
  bool enable_vibration = false;
  int lock_screen_visibility = 0;
  std::vector<std::int64_t> vibration_pattern;
  friend bool operator==(const NotificationChannel&, const NotificationChannel&) = default;
};

/// A notification to show once at `fire_time` (local time). Other attributes default to zero:
/// no icons, no number, no automatic cancel, no repeat, no group.
struct Notification {
  std::string title;
  std::string text;
  skimlark::LocalDateTime fire_time;
  std::string small_icon;
  std::string large_icon;
  int number = 0;
  bool should_auto_cancel = false;
  std::int64_t repeat_interval_seconds = 0;  ///< 0: fires once
  std::string group;
  friend bool operator==(const Notification&, const Notification&) = default;
};

/// One scheduled reminder: its identifier, channel and notification.
struct ScheduledReminder {
  int id = 0;
  std::string channel;
  Notification notification;
  friend bool operator==(const ScheduledReminder&, const ScheduledReminder&) = default;
};

class LocalNotifications {
 public:
  /// Keeps everything in memory until open() names a data directory; reminders whose time has
  /// passed on `platform`'s clock (borrowed; must outlive this) are dropped. The program's session
  /// owns one and provides it to its scene.
  explicit LocalNotifications(const skimlark::Platform& platform) : platform_(&platform) {}
  /// Writes what is not written yet.
  ~LocalNotifications();
  LocalNotifications(const LocalNotifications&) = delete;
  LocalNotifications& operator=(const LocalNotifications&) = delete;

  /// Uses `data_dir`/reminders.json, reading what earlier starts kept there. A file that cannot
  /// be read is moved aside to "reminders.json.damaged-N" with an error line and a new one is
  /// started. An empty path keeps everything in memory.
  void open(const std::filesystem::path& data_dir);
  /// Forgets everything (unwritten changes too) and goes back to memory only (tests).
  void reset();
  /// Writes the file when something changed since it was read or last written. Changes wait
  /// for this (the program calls it once its scene is loaded, and at exit), so that a start-up
  /// that registers channels and schedules reminders writes the file once.
  void flush();

  /// Registers (or updates) a channel; later notifications on its id use it.
  void register_channel(const NotificationChannel& channel);
  /// Schedules `notification` on `channel_id`; returns its identifier. A channel that was never
  /// registered logs a warning, schedules nothing and returns -1. The first one after open()
  /// drops the reminders whose time has passed, as a device does once it has shown them. A fire
  /// time past the last second of year 9999 is scheduled at that second.
  int send_notification(const Notification& notification, std::string_view channel_id);

  /// Every channel registered, in this run and earlier ones, in order of first registration.
  const std::vector<NotificationChannel>& channels() const { return channels_; }
  /// Every reminder scheduled and not yet shown, in this run and earlier ones, in the order
  /// scheduled.
  const std::vector<ScheduledReminder>& scheduled() const { return reminders_; }
  /// The reminders as `dump` writes them: [{"title", "text", "fire_time", "channel"}, ...].
  nlohmann::ordered_json reminders_json() const;

  /// The file behind the records; empty when kept in memory.
  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  void save();
  // Moves a damaged file aside with an error line naming `reason`; false when it cannot be moved.
  bool set_aside(std::string_view reason) const;

  const skimlark::Platform* platform_;
  std::filesystem::path file_;
  std::vector<NotificationChannel> channels_;
  std::vector<ScheduledReminder> reminders_;
  std::int64_t next_id_ = 1;
  bool dirty_ = false;          // changed since read or written
  bool shown_dropped_ = false;  // the passed reminders of this start are dropped
};

}  // namespace sdk
