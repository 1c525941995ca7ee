#pragma once

// Analytics start-up, and the game's one event.

#include "engine/component.h"
#include "engine/schema.h"

namespace sdk {
class Analytics;
}

namespace game {

class analytics : public skimlark::Component {
 public:
  /// Starts the SDK's dependency check; its completion (on the SDK's thread) switches
  /// collection on, whatever the check reports.
  void on_create() override;
  static void describe(skimlark::SchemaBuilder<analytics>& s);
};

/// Logs "VideoAd" with its one parameter VAd = "VAds" to `sdk_analytics`: once for every video
/// the game asks the advertising SDK to show.
void log_video_ad(sdk::Analytics& sdk_analytics);

}  // namespace game
