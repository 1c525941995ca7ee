/*
 * Puts the process-wide SDK singletons into their state for one run, with notifications and
 * analytics sharing a data directory.
 */
#include "app/stand_ins.h"

#include "sdk/advertising.h"
#include "sdk/analytics.h"
#include "sdk/notifications.h"
#include "sdk/runner_commands.h"

namespace app {

void start_stand_ins(const Options& options, const std::filesystem::path& data_dir, engine::Runner* runner) {
  sdk::AdsMode mode = sdk::AdsMode::Timed;
  // The ads option counts only when headless, where every value but Never gives Ready.
  if (options.headless) mode = options.ads == AdsMode::Never ? sdk::AdsMode::Never : sdk::AdsMode::Ready;
  sdk::Advertising::instance().reset(mode);
  sdk::LocalNotifications::instance().open(data_dir);
  sdk::Analytics::instance().open(data_dir);
  if (runner) sdk::add_runner_commands(*runner);
}

}  // namespace app
