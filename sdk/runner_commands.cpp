/*
 * Connects the runner's text commands and dumps to the shared SDK objects. The lambdas capture
 * nothing and look the instances up when they run, so each dump shows the state at that moment.
 */
#include "sdk/runner_commands.h"

#include <nlohmann/json.hpp>

#include "engine/platform.h"
#include "engine/runner.h"
#include "sdk/advertising.h"
#include "sdk/analytics.h"
#include "sdk/notifications.h"

namespace sdk {

void add_runner_commands(engine::Runner& runner) {
  runner.add_command("ad", [](engine::Runner&, const std::vector<std::string>& args) -> std::string {
    // A wrong number of arguments and an unknown word both leave `result` empty and give the same
    // usage text. An empty string is returned when the show was ended.
    std::optional<ShowResult> result = args.size() == 1 ? parse_show_result(args[0]) : std::nullopt;
    if (!result) return "expected 'ad finished', 'ad skipped' or 'ad failed'";
    if (!Advertising::instance().end_show(*result)) return "no advert is on show";
    return {};
  });
  runner.add_dump_section("reminders",
                          [](engine::Runner&) { return LocalNotifications::instance().reminders_json(); });
  runner.add_dump_section("events", [](engine::Runner&) { return Analytics::instance().events_json(); });
  runner.add_dump_section("ads", [](engine::Runner&) { return Advertising::instance().calls_json(); });
  runner.add_dump_section("links", [](engine::Runner&) {
    return nlohmann::ordered_json(engine::Platform::instance().opened_links());
  });
}

}  // namespace sdk
