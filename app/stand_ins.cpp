#include "app/stand_ins.h"

#include "sdk/advertising.h"
#include "sdk/analytics.h"
#include "sdk/notifications.h"
#include "sdk/runner_commands.h"

namespace app {

void start_stand_ins(const Options& options, const std::filesystem::path& data_dir,
                     sdk::StandInsRef stand_ins, skimlark::Runner* runner) {
  sdk::AdsMode mode = sdk::AdsMode::Timed;
  // Only a headless run heeds options.ads; a window run stays Timed even when it is Never.
  if (options.headless) mode = options.ads == AdsMode::Never ? sdk::AdsMode::Never : sdk::AdsMode::Ready;
  stand_ins.ads.reset(mode);
  stand_ins.notifications.open(data_dir);
  stand_ins.analytics.open(data_dir);
  if (runner) sdk::add_runner_commands(*runner, stand_ins);
}

}  // namespace app
