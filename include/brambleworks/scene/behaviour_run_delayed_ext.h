#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/routine.h"

namespace Brambleworks::Common {

/// Runs an action once after a delay, as a routine of a component (it goes when the component
/// goes, and never runs inside the call that starts it).
class BehaviourRunDelayedExt {
 public:
  /// Starts DelayedRoutine(delay, a) on `mono`; returns the engine's handle of the run.
  static skimlark::RoutineHandle RunDelayed(skimlark::Component& mono, float delay, std::function<void()> a);
  /// Starts DelayedRoutineRealtime(delay, a) on `mono`; returns the engine's handle of the run.
  static skimlark::RoutineHandle RunDelayedRealtime(skimlark::Component& mono, float delay,
                                                    std::function<void()> a);

  /// Waits `delay` seconds of game time (paused while the time scale is 0), then calls `a` once.
  static skimlark::Routine DelayedRoutine(float delay, std::function<void()> a);
  /// Waits `delay` seconds of real time (ignores the time scale), then calls `a` once.
  static skimlark::Routine DelayedRoutineRealtime(float delay, std::function<void()> a);
};

}  // namespace Brambleworks::Common
