#include "sdk/runner_commands.h"

#include <nlohmann/json.hpp>

#include "engine/platform.h"
#include "engine/runner.h"
#include "sdk/advertising.h"
#include "sdk/analytics.h"
#include "sdk/notifications.h"

namespace sdk {

void add_runner_commands(skimlark::Runner& runner, StandInsRef stand_ins) {
  // The callbacks capture these references and not `stand_ins`, a by-value parameter that is gone
  // once this function returns.
  Advertising& ads = stand_ins.ads;
  Analytics& analytics = stand_ins.analytics;
  LocalNotifications& notifications = stand_ins.notifications;
  runner.add_command("ad", [&ads](skimlark::Runner&, const std::vector<std::string>& args) -> std::string {
    // Anything but exactly one recognised word leaves no result and gets the usage text.
    std::optional<ShowResult> result = args.size() == 1 ? parse_show_result(args[0]) : std::nullopt;
    if (!result) return "expected 'ad finished', 'ad skipped' or 'ad failed'";
    if (!ads.end_show(*result)) return "no advert is on show";
    return {};
  });
  // The stand-ins' records come after the scene's objects, in this order.
  constexpr int kFirst = skimlark::DumpRank::kObjects + 100;
  runner.add_dump_section("reminders", kFirst,
                          [&notifications](skimlark::Runner&) { return notifications.reminders_json(); });
  runner.add_dump_section("events", kFirst + 100,
                          [&analytics](skimlark::Runner&) { return analytics.events_json(); });
  runner.add_dump_section("ads", kFirst + 200, [&ads](skimlark::Runner&) { return ads.calls_json(); });
  runner.add_dump_section("links", kFirst + 300, [](skimlark::Runner& r) {
    return nlohmann::ordered_json(r.scene().platform().opened_links());
  });
}

}  // namespace sdk
