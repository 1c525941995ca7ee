#pragma once

// The runner's script lines and dump details for input and widgets: `tap`, `jump`,
// `click OBJECT`, and each object's label `text`, slider `direction` and animator `state`.

#include "engine/runner.h"

namespace engine {

/// Adds the commands `tap`, `jump` and `click OBJECT` and the widget dump details to `runner`.
void add_world_commands(Runner& runner);

}  // namespace engine
