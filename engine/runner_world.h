#pragma once

// The runner's script lines and dump details for input and widgets: `tap`, `jump`,
// `press X Y`, `press OBJECT`, `drag X Y`, `release`, `click OBJECT`, and each object's label
// `text`, slider `direction`, animator `state` and on-screen `rect`.

#include <functional>

#include "engine/canvas.h"
#include "engine/runner.h"

namespace skimlark {

/// Where the finger of `press`, `drag` and `release` goes: an action at canvas pixel (x, y).
using PointerDevice = std::function<void(PointerAction, float x, float y)>;

/// Adds the input and widget commands and the widget dump details to `runner`; the finger goes
/// straight to a Pointer on the runner's scene. `screenshot` is a bad line until a window
/// replaces it.
void add_world_commands(Runner& runner);

/// Adds (or replaces) `press`, `drag` and `release`, feeding `device` (the window feeds it
/// through its own event handling).
void add_pointer_commands(Runner& runner, PointerDevice device);

}  // namespace skimlark
