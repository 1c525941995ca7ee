/*
 * On creation, registers two notification channels and then passes two timed notifications to the
 * local notification service through one shared helper. The channels go first, so that the ids
 * named by the notifications are already registered.
 */
#include "game/note.h"

#include "engine/scene.h"
#include "game/local_time.h"
#include "sdk/notifications.h"

namespace game {

namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;

void send(skimlark::Scene& scene, std::string_view text, std::int64_t days, std::string_view channel) {
  sdk::Notification n;
  n.title = "Skimlark";
  n.text = std::string(text);
  // Counted from the local time of this call: 2 days give 172800 seconds from now, not a fixed
  // hour of the day.
  n.fire_time = local_now(scene.platform()).plus_seconds(days * kDay);
  scene.service<sdk::LocalNotifications>().send_notification(n, channel);
}

}  // namespace

void note::describe(skimlark::SchemaBuilder<note>&) {}

void note::on_create() {
  CreateNotifChannel();
  SendNotification();
  SendNotification2();
}

void note::CreateNotifChannel() {
  for (const char* id : {"channel_id", "channel_id2"}) {
    sdk::NotificationChannel channel;
    channel.id = id;
    // The conversion to std::string makes this compare characters; two `const char*` would compare
    // addresses.
    channel.name = std::string(id) == "channel_id" ? "Default Channel" : "Default Channel2";
    channel.description = "Generic notifications";
    channel.importance = sdk::Importance::High;
    scene().service<sdk::LocalNotifications>().register_channel(channel);
  }
}

void note::SendNotification() { send(scene(), "COME BACK FOR SOME MORE FUN!!!!", 2, "channel_id"); }

void note::SendNotification2() { send(scene(), "COME BACK FOR YOUR DAILY REWARD!!!", 1, "channel_id2"); }

}  // namespace game
