/*
 * Keeps notification channels and scheduled reminders in memory and mirrors them to one JSON file.
 * open() loads the file, register_channel() and send_notification() change the lists and mark them
 * dirty, and flush() rewrites the whole file from memory. Because each write replaces everything,
 * a file that does not load completely is first moved aside, or the run drops its path and stays
 * in memory. An empty file_ is what marks the memory-only state throughout.
 */
#include "sdk/notifications.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"

namespace sdk {

namespace {

constexpr std::string_view kFileName = "reminders.json";
// The latest time a reminder can be kept for: its file holds four-digit years.
constexpr skimlark::LocalDateTime kLastFireTime{9999, 12, 31, 23, 59, 59};

// Used in both directions, for writing and for reading. The names are stored in the file, so
// renaming one makes read_channel reject records saved under the old name.
constexpr std::pair<std::string_view, Importance> kImportances[] = {
    {"none", Importance::None},       {"min", Importance::Min},   {"low", Importance::Low},
    {"default", Importance::Default}, {"high", Importance::High},
};

std::string_view importance_name(Importance importance) {
  for (const auto& [name, value] : kImportances)
    if (value == importance) return name;
  return "default";
}

// Reading helpers: each returns false when the member is present with the wrong type, so that a
// damaged file is noticed as a whole rather than half-read.
bool read_text(const skimlark::json::Value& object, std::string_view key, std::string& out) {
  auto member = object.find(key);
  // A missing member counts as success and leaves `out` untouched, so the default the caller put
  // there stands. The other two helpers do the same.
  if (!member) return true;
  auto text = member->string();
  if (!text) return false;
  out = std::string(*text);
  return true;
}

bool read_bool(const skimlark::json::Value& object, std::string_view key, bool& out) {
  auto member = object.find(key);
  if (!member) return true;
  auto value = member->boolean();
  if (!value) return false;
  out = *value;
  return true;
}

template <class Int>
bool read_int(const skimlark::json::Value& object, std::string_view key, Int& out) {
  auto member = object.find(key);
  if (!member) return true;
  auto value = member->integer();
  // The range is checked before the cast: for an int member, 2147483648 is refused instead of
  // being narrowed to another number.
  if (!value || *value < std::numeric_limits<Int>::min() || *value > std::numeric_limits<Int>::max())
    return false;
  out = static_cast<Int>(*value);
  return true;
}

// Builds a channel from one record, or returns nothing if any member has the wrong type, the id is
// empty or the importance is not in kImportances. The && chain stops at the first bad member;
// members that are missing keep the defaults of NotificationChannel.
std::optional<NotificationChannel> read_channel(const skimlark::json::Value& v) {
  NotificationChannel c;
  std::string importance = "default";
  bool ok = v.type() == skimlark::json::Type::Object && read_text(v, "id", c.id) &&
            read_text(v, "name", c.name) && read_text(v, "description", c.description) &&
            read_text(v, "importance", importance) && read_bool(v, "can_bypass_dnd", c.can_bypass_dnd) &&
            read_bool(v, "can_show_badge", c.can_show_badge) &&
            read_bool(v, "enable_lights", c.enable_lights) &&
            read_bool(v, "enable_vibration", c.enable_vibration) &&
            read_int(v, "lock_screen_visibility", c.lock_screen_visibility);
  if (!ok || c.id.empty()) return std::nullopt;
  auto known = std::find_if(std::begin(kImportances), std::end(kImportances),
                            [&](const auto& entry) { return entry.first == importance; });
  if (known == std::end(kImportances)) return std::nullopt;
  c.importance = known->second;
  if (auto pattern = v.find("vibration_pattern")) {
    if (pattern->type() != skimlark::json::Type::Array) return std::nullopt;
    // Goes false at the first element that is not an integer and stays false, so one bad element
    // rejects the channel.
    bool numbers = true;
    pattern->for_each_element([&](skimlark::json::Value e) {
      auto n = e.integer();
      numbers = numbers && n.has_value();
      if (n) c.vibration_pattern.push_back(*n);
    });
    if (!numbers) return std::nullopt;
  }
  return c;
}

std::optional<ScheduledReminder> read_reminder(const skimlark::json::Value& v) {
  ScheduledReminder r;
  Notification& n = r.notification;
  std::string fire_time;
  bool ok = v.type() == skimlark::json::Type::Object && read_int(v, "id", r.id) &&
            read_text(v, "channel", r.channel) && read_text(v, "title", n.title) &&
            read_text(v, "text", n.text) && read_text(v, "fire_time", fire_time) &&
            read_text(v, "small_icon", n.small_icon) && read_text(v, "large_icon", n.large_icon) &&
            read_int(v, "number", n.number) && read_bool(v, "should_auto_cancel", n.should_auto_cancel) &&
            read_int(v, "repeat_interval_seconds", n.repeat_interval_seconds) &&
            read_text(v, "group", n.group);
  // An id that is missing stays 0 and is refused here too, since identifiers are handed out from
  // 1.
  if (!ok || r.id < 1) return std::nullopt;
  auto when = skimlark::LocalDateTime::parse(fire_time);
  if (!when) return std::nullopt;
  n.fire_time = *when;
  return r;
}

}  // namespace

LocalNotifications::~LocalNotifications() { flush(); }

void LocalNotifications::reset() {
  file_.clear();
  channels_.clear();
  reminders_.clear();
  next_id_ = 1;
  dirty_ = false;
  shown_dropped_ = false;
}

void LocalNotifications::open(const std::filesystem::path& data_dir) {
  // Must come before reset(), which clears both the path and the dirty flag; the other way round,
  // changes still waiting for the previous file would be lost.
  flush();
  reset();
  if (data_dir.empty()) return;
  file_ = data_dir / kFileName;
  load();
}

// Fills the lists from file_, expecting them empty as reset() leaves them. An absent file is a
// normal first start and keeps the path for the first flush; any other read error goes through
// set_aside().
void LocalNotifications::load() {
  std::string text;
  if (skimlark::FileError error =
          skimlark::read_whole_file(file_, skimlark::kDataFileCap, text, skimlark::Links::refuse)) {
    if (error.kind != skimlark::FileError::Kind::absent && !set_aside(error.reason)) file_.clear();
    return;
  }
  skimlark::json::ParseFailure failure;
  auto document = skimlark::json::Document::try_parse(text, &failure);
  std::string fault;
  if (!document) {
    fault = failure.describe();
  } else {
    skimlark::json::Value root = document->root();
    auto channels = root.find("channels");
    auto reminders = root.find("reminders");
    if (root.type() != skimlark::json::Type::Object || !channels || !reminders ||
        channels->type() != skimlark::json::Type::Array || reminders->type() != skimlark::json::Type::Array) {
      fault = "expected an object with the arrays \"channels\" and \"reminders\"";
    } else {
      // Every record is visited even after a bad one, but only the first fault is kept for the log
      // line.
      channels->for_each_element([&](skimlark::json::Value v) {
        auto c = read_channel(v);
        if (!c && fault.empty()) fault = "a channel record is damaged";
        if (c) channels_.push_back(std::move(*c));
      });
      reminders->for_each_element([&](skimlark::json::Value v) {
        auto r = read_reminder(v);
        if (!r && fault.empty()) fault = "a reminder record is damaged";
        if (r) reminders_.push_back(std::move(*r));
      });
    }
  }
  // One damaged record discards the whole load, good records included. Keeping the good ones would
  // let the next flush() overwrite the file without the damaged one.
  if (!fault.empty()) {
    channels_.clear();
    reminders_.clear();
    // What cannot be moved aside must not be overwritten: keep this run in memory.
    if (!set_aside(fault)) file_.clear();
    return;
  }
  // Continues after the highest stored id: with ids 3 and 7 the next is 8. The sum is done in 64
  // bits, so a stored id of 2147483647 does not overflow.
  for (const ScheduledReminder& r : reminders_) next_id_ = std::max(next_id_, std::int64_t{r.id} + 1);
}

bool LocalNotifications::set_aside(std::string_view reason) const {
  const std::string damaged = "The file " + file_.string() + " is damaged (" + std::string(reason) + ")";
  // The namespace must be spelled out, as this method's own name hides the free function.
  const std::optional<std::filesystem::path> aside = skimlark::set_aside(file_);
  if (!aside) {
    skimlark::default_logger().error(damaged +
                                     " and cannot be moved aside; it is left as it is and not used.");
    return false;
  }
  skimlark::default_logger().error(damaged + "; it was moved to " + aside->string() +
                                   " and a new one is started.");
  return true;
}

// Only marks the change; the file is written by a later flush().
void LocalNotifications::save() { dirty_ = true; }

// Does nothing without a change or without a file. The member names written here must match those
// in read_channel and read_reminder: a misspelt one would be taken as missing on the next start
// and silently fall back to its default.
void LocalNotifications::flush() {
  if (!dirty_ || file_.empty()) return;
  dirty_ = false;
  nlohmann::ordered_json channels = nlohmann::ordered_json::array();
  for (const NotificationChannel& c : channels_) {
    channels.push_back({{"id", c.id},
                        {"name", c.name},
                        {"description", c.description},
                        {"importance", importance_name(c.importance)},
                        {"can_bypass_dnd", c.can_bypass_dnd},
                        {"can_show_badge", c.can_show_badge},
                        {"enable_lights", c.enable_lights},
                        {"enable_vibration", c.enable_vibration},
                        {"lock_screen_visibility", c.lock_screen_visibility},
                        {"vibration_pattern", c.vibration_pattern}});
  }
  nlohmann::ordered_json reminders = nlohmann::ordered_json::array();
  for (const ScheduledReminder& r : reminders_) {
    const Notification& n = r.notification;
    reminders.push_back({{"id", r.id},
                         {"channel", r.channel},
                         {"title", n.title},
                         {"text", n.text},
                         {"fire_time", n.fire_time.to_string()},
                         {"small_icon", n.small_icon},
                         {"large_icon", n.large_icon},
                         {"number", n.number},
                         {"should_auto_cancel", n.should_auto_cancel},
                         {"repeat_interval_seconds", n.repeat_interval_seconds},
                         {"group", n.group}});
  }
  nlohmann::ordered_json root = {{"channels", std::move(channels)}, {"reminders", std::move(reminders)}};
  skimlark::replace_file(file_, root.dump(2) + "\n");
}

void LocalNotifications::register_channel(const NotificationChannel& channel) {
  auto same = std::find_if(channels_.begin(), channels_.end(),
                           [&](const NotificationChannel& c) { return c.id == channel.id; });
  if (same != channels_.end()) {
    // An identical channel does not set the dirty flag, so a start that registers the same
    // channels again causes no write. A changed one is replaced in place and keeps its position in
    // the order.
    if (*same == channel) return;
    *same = channel;
  } else {
    channels_.push_back(channel);
  }
  save();
}

// Checks the channel first, so a refused call changes nothing, not even the one-time drop of
// passed reminders. After that it drops, renumbers if needed, limits the fire time and appends;
// the single save() at the end covers all of these changes.
int LocalNotifications::send_notification(const Notification& notification, std::string_view channel_id) {
  bool known = std::any_of(channels_.begin(), channels_.end(),
                           [&](const NotificationChannel& c) { return c.id == channel_id; });
  if (!known) {
    skimlark::default_logger().warning("Notification \"" + notification.title +
                                       "\" not scheduled: no channel '" + std::string(channel_id) +
                                       "' is registered.");
    return -1;
  }
  // Runs once per open(), since reset() clears the flag, and before the new reminder is added, so
  // this call never drops its own. The comparison is strict: a reminder due at exactly the current
  // second stays.
  if (!shown_dropped_) {
    shown_dropped_ = true;
    const skimlark::LocalDateTime now = platform_->local_now();
    std::erase_if(reminders_, [&](const ScheduledReminder& r) {
      return r.notification.fire_time.to_seconds() < now.to_seconds();
    });
  }
  // Identifiers are the stand-in's own (the game does not keep them): when they run out, the
  // pending reminders are numbered afresh.
  if (next_id_ > std::numeric_limits<int>::max()) {
    // With three reminders pending they become 1, 2 and 3, and the new one gets 4. Identifiers
    // returned earlier no longer match after this.
    next_id_ = 1;
    for (ScheduledReminder& r : reminders_) r.id = static_cast<int>(next_id_++);
  }
  const int id = static_cast<int>(next_id_++);
  // A copy, because the fire time may have to be changed and the caller's notification is const.
  Notification scheduled = notification;
  if (scheduled.fire_time.to_seconds() > kLastFireTime.to_seconds()) {
    skimlark::default_logger().warning("Notification \"" + notification.title + "\": its time is past " +
                                       kLastFireTime.to_string() + "; it is scheduled then.");
    scheduled.fire_time = kLastFireTime;
  }
  reminders_.push_back(ScheduledReminder{id, std::string(channel_id), std::move(scheduled)});
  save();
  return id;
}

// Leaves out the identifiers and the remaining attributes. Until the first successful
// send_notification(), reminders loaded from the file are listed even if their time has passed.
nlohmann::ordered_json LocalNotifications::reminders_json() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const ScheduledReminder& r : reminders_) {
    out.push_back({{"title", r.notification.title},
                   {"text", r.notification.text},
                   {"fire_time", r.notification.fire_time.to_string()},
                   {"channel", r.channel}});
  }
  return out;
}

}  // namespace sdk
