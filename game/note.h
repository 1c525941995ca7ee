#pragma once

// Return reminders: registers two notification channels and schedules two local reminders
// at every start-up, one a day later about the daily reward and one two days later.

#include "engine/component.h"
#include "engine/schema.h"

namespace game {

class note : public skimlark::Component {
 public:
  /// Registers the channels, then schedules the two reminders.
  void on_create() override;
  static void describe(skimlark::SchemaBuilder<note>& s);

 private:
  void CreateNotifChannel();
  /// The reminder two days from now, on "channel_id".
  void SendNotification();
  /// The reminder one day from now, on "channel_id2".
  void SendNotification2();
};

}  // namespace game
