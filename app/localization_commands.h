#pragma once

// The runner's localization line: `locale NAME` requests a locale as game code does, through
// the localization service's static CurrentLocale write.

#include "engine/runner.h"

namespace app {

/// Registers the localization package's components and adds `locale NAME` to `runner`.
void add_localization_commands(skimlark::Runner& runner);

}  // namespace app
