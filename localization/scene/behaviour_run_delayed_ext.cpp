/*
 * Runs an action once after a delay, in a coroutine started on the given component; the two
 * variants differ only in the clock they wait on.
 */
#include "brambleworks/scene/behaviour_run_delayed_ext.h"

#include <utility>

namespace Brambleworks::Common {

skimlark::RoutineHandle BehaviourRunDelayedExt::RunDelayed(skimlark::Component& mono, float delay,
                                                           std::function<void()> a) {
  // The action is moved along into the coroutine's parameter.
  return mono.start_routine(DelayedRoutine(delay, std::move(a)));
}

skimlark::RoutineHandle BehaviourRunDelayedExt::RunDelayedRealtime(skimlark::Component& mono, float delay,
                                                                   std::function<void()> a) {
  return mono.start_routine(DelayedRoutineRealtime(delay, std::move(a)));
}

// The action is a by-value parameter, so the coroutine frame keeps its own copy while it waits.
skimlark::Routine BehaviourRunDelayedExt::DelayedRoutine(float delay, std::function<void()> a) {
  co_await skimlark::wait_seconds(delay);
  // Calling an empty std::function throws, so an empty action just ends the routine after the
  // wait.
  if (a) a();
}

skimlark::Routine BehaviourRunDelayedExt::DelayedRoutineRealtime(float delay, std::function<void()> a) {
  co_await skimlark::wait_realtime(delay);
  if (a) a();
}

}  // namespace Brambleworks::Common
