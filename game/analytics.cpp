/*
 * Requests analytics start-up when the component is created, and logs the video advert event.
 */
#include "game/analytics.h"

#include "engine/scene.h"
#include "sdk/analytics.h"

namespace game {

void analytics::describe(skimlark::SchemaBuilder<analytics>&) {}

void analytics::on_create() {
  sdk::Analytics& sdk_analytics = scene().service<sdk::Analytics>();
  // The callback captures the service, not this component, so the service must outlive the check.
  sdk_analytics.check_and_fix_dependencies_async(
      [&sdk_analytics](sdk::DependencyStatus) { sdk_analytics.set_analytics_collection_enabled(true); });
}

void log_video_ad(sdk::Analytics& sdk_analytics) { sdk_analytics.log_event("VideoAd", {{"VAd", "VAds"}}); }

}  // namespace game
