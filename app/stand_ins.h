#pragma once

// Starts the SDK stand-ins for one run of `skimlark`.

#include <filesystem>

#include "app/options.h"
#include "sdk/runner_commands.h"

namespace skimlark {
class Runner;
}

namespace app {

/// Points the notification and analytics stand-ins at `data_dir` and sets the advertising
/// stand-in's mode: --ads for a headless run, timed readiness and self-ending videos in the
/// window. With a `runner`, also adds the `ad` line and the reminders, events, ads and links
/// dump sections.
void start_stand_ins(const Options& options, const std::filesystem::path& data_dir,
                     sdk::StandInsRef stand_ins, skimlark::Runner* runner);

}  // namespace app
