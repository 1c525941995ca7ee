/*
 * Passes start-up and the video event on to the shared sdk::Analytics.
 */
#include "game/analytics.h"

#include "sdk/analytics.h"

namespace game {

void analytics::describe(engine::SchemaBuilder<analytics>&) {}

void analytics::on_create() {
  // The callback captures nothing, so it does not depend on this component still existing.
  sdk::Analytics::instance().check_and_fix_dependencies_async(
      [](sdk::DependencyStatus) { sdk::Analytics::instance().set_analytics_collection_enabled(true); });
}

void log_video_ad() { sdk::Analytics::instance().log_event("VideoAd", {{"VAd", "VAds"}}); }

}  // namespace game
