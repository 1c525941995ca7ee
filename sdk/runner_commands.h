#pragma once

// What the stand-ins add to the headless runner: the `ad finished|skipped|failed` line and the
// dump sections `reminders`, `events`, `ads` and `links`.

namespace engine {
class Runner;
}

namespace sdk {

/// Adds the `ad` command and the four dump sections to `runner`, reading the process's
/// stand-ins (and the platform's opened links).
void add_runner_commands(engine::Runner& runner);

}  // namespace sdk
