#pragma once

// The runner's `check-layout` line and the dump's `layout`: the text-fit problems of the frames
// checked since the previous dump.

#include "engine/runner.h"

namespace skimlark {

/// Adds `check-layout` and the `layout` dump section to `runner`. The line measures with the
/// process's text measurer (text_measure.h) and is a bad line when there is none.
void add_layout_commands(Runner& runner);

}  // namespace skimlark
