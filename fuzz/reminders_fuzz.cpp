// Feeds arbitrary bytes to the notification stand-in as its reminders.json: it must never crash;
// it keeps only records it could read, with identifiers in range, and what it writes back reads
// back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/log.h"
#include "engine/platform.h"
#include "fuzz/data_file_fuzz.h"
#include "sdk/notifications.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    skimlark::set_log_handler([](skimlark::LogType, std::string_view, const skimlark::Object*) {});
    skimlark::Platform::instance().local_now = [] { return skimlark::LocalDateTime{2026, 1, 5, 10, 0, 0}; };
    return true;
  }();
  (void)quiet;
  fuzz::write_input("reminders.json", std::string_view(reinterpret_cast<const char*>(data), size));
  {
    sdk::LocalNotifications notes(skimlark::Platform::instance());
    notes.open(fuzz::data_dir());
    for (const sdk::ScheduledReminder& r : notes.scheduled())
      if (r.id < 1) std::abort();
    sdk::NotificationChannel channel;
    channel.id = "channel_id";
    notes.register_channel(channel);
    sdk::Notification n;
    n.title = "Skimlark";
    n.fire_time = skimlark::LocalDateTime{9999, 12, 31, 12, 0, 0}.plus_seconds(2 * 86400);
    if (notes.send_notification(n, "channel_id") < 1) std::abort();
    notes.flush();
    sdk::LocalNotifications again(skimlark::Platform::instance());
    again.open(fuzz::data_dir());
    if (again.scheduled().size() != notes.scheduled().size() || again.channels() != notes.channels())
      std::abort();
  }
  fuzz::clear_data_dir();
  return 0;
}
