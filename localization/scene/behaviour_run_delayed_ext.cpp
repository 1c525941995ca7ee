#include "brambleworks/scene/behaviour_run_delayed_ext.h"

#include <utility>

namespace Brambleworks::Common {

engine::RoutineHandle BehaviourRunDelayedExt::RunDelayed(engine::Component& mono, float delay,
                                                         std::function<void()> a) {
  return mono.start_routine(DelayedRoutine(delay, std::move(a)));
}

engine::RoutineHandle BehaviourRunDelayedExt::RunDelayedRealtime(engine::Component& mono, float delay,
                                                                 std::function<void()> a) {
  return mono.start_routine(DelayedRoutineRealtime(delay, std::move(a)));
}

// The action is a by-value parameter, so the coroutine frame keeps its own copy while it waits.
engine::Routine BehaviourRunDelayedExt::DelayedRoutine(float delay, std::function<void()> a) {
  co_await engine::wait_seconds(delay);
  if (a) a();
}

engine::Routine BehaviourRunDelayedExt::DelayedRoutineRealtime(float delay, std::function<void()> a) {
  co_await engine::wait_realtime(delay);
  if (a) a();
}

}  // namespace Brambleworks::Common
