#pragma once

// What the stand-ins add to the headless runner: the `ad finished|skipped|failed` line and the
// dump sections `reminders`, `events`, `ads` and `links`.

namespace skimlark {
class Runner;
}

namespace sdk {

class Advertising;
class Analytics;
class LocalNotifications;

/// The SDK stand-ins of one run, which the runner's lines and dumps read (borrowed; they must
/// outlive the runner).
struct StandInsRef {
  Advertising& ads;
  Analytics& analytics;
  LocalNotifications& notifications;
};

/// Adds the `ad` command and the four dump sections to `runner`, reading `stand_ins` (and the
/// links the scene's platform opened).
void add_runner_commands(skimlark::Runner& runner, StandInsRef stand_ins);

}  // namespace sdk
