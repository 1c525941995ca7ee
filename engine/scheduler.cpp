#include "engine/scheduler.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/scene.h"
#include "engine/schema.h"

namespace skimlark {

struct Scheduler::Impl {
  struct Call {
    double deadline;
    std::uint64_t order;  // when it was made
    ObjectRef target_object;
    Component* target;
    const MethodInfo* method;
  };
  // std::push_heap keeps the greatest first; "greatest" here is the earliest call.
  static bool later(const Call& a, const Call& b) {
    return a.deadline > b.deadline || (a.deadline == b.deadline && a.order > b.order);
  }

  // The generation grows each time the slot is freed, so an id or a Due entry made for an earlier
  // routine no longer matches.
  struct RoutineSlot {
    std::coroutine_handle<Routine::promise_type> handle;
    const Component* owner = nullptr;
    std::uint32_t generation = 1;
    bool in_use = false;
    Wait::Clock clock = Wait::Clock::Game;
    double deadline = 0.0;
    std::uint64_t wait_frame = 0;  // the frame that made the wait
    std::uint64_t order = 0;       // when the wait was made
  };
  struct Due {
    std::uint32_t index;
    std::uint32_t generation;
    double deadline;
    std::uint64_t order;
  };

  explicit Impl(Scene& s) : scene(s) {}

  double now(Wait::Clock clock) const {
    return clock == Wait::Clock::Game ? scene.time().game : scene.time().real;
  }

  // Generation in the high half, index in the low: slot 3 at generation 2 gives 8589934595.
  static std::uint64_t id_of(std::uint32_t index, std::uint32_t generation) {
    return (static_cast<std::uint64_t>(generation) << 32) | index;
  }

  void free_slot(std::uint32_t index) {
    RoutineSlot& slot = routines[index];
    assert(slot.in_use && "a routine slot is freed once");
    // The slot is released before the frame is destroyed, as destructors of the frame's locals may
    // call back into the scheduler. Nothing touches the slot reference after destroy.
    auto handle = std::exchange(slot.handle, {});
    slot.in_use = false;
    slot.owner = nullptr;
    ++slot.generation;
    free_routines.push_back(index);
    if (handle) handle.destroy();
  }

  // After a step: finished frames are freed, suspended ones record their wait.
  void settle(std::uint32_t index) {
    RoutineSlot& slot = routines[index];
    assert(slot.in_use && slot.handle && "only a started routine settles");
    if (slot.handle.done()) {
      free_slot(index);
      return;
    }
    Routine::promise_type& promise = slot.handle.promise();
    // Suspended on something other than a wait: treated as a wait of no time.
    const Wait wait = promise.waiting ? promise.pending : Wait{};
    float seconds = wait.seconds;
    if (!(seconds > 0.0f)) seconds = 0.0f;
    slot.clock = wait.clock;
    slot.deadline = now(wait.clock) + seconds;
    slot.wait_frame = scene.time().frame;
    slot.order = next_order++;
    double& earliest = earliest_deadline[clock_index(wait.clock)];
    earliest = std::min(earliest, slot.deadline);
  }

  static std::size_t clock_index(Wait::Clock clock) { return clock == Wait::Clock::Game ? 0 : 1; }
  // Whether some waiting routine may be due now: false only when every wait ends later.
  bool any_may_be_due() const {
    return now(Wait::Clock::Game) >= earliest_deadline[0] || now(Wait::Clock::Real) >= earliest_deadline[1];
  }

  Scene& scene;
  std::vector<Call> calls;  // a heap, earliest first
  std::vector<RoutineSlot> routines;
  std::vector<std::uint32_t> free_routines;
  std::vector<Due> due;  // reused by each routine phase
  std::uint64_t next_order = 1;
  // Per clock (game, real), no waiting routine's deadline is earlier: the routine phase skips
  // its walk of the slots until one of the clocks reaches it. Lowered by every new wait, made
  // exact again by each walk; a finished or dropped routine may leave it early, never late.
  double earliest_deadline[2] = {std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::infinity()};
};

Scheduler::Scheduler(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}

Scheduler::~Scheduler() {
  // Dropping a coroutine handle does not free its frame, so each one is destroyed here, while
  // impl_ still exists.
  for (std::uint32_t i = 0; i < impl_->routines.size(); ++i)
    if (impl_->routines[i].in_use) impl_->free_slot(i);
}

void Scheduler::call_later(Component& target, const MethodInfo& method, float delay) {
  assert(&target.scene() == &impl_->scene && "a call is scheduled in its component's own scene");
  if (!(delay > 0.0f)) delay = 0.0f;  // a negative or NaN delay means "as soon as possible"
  // At game time 10 a delay of 0.5 gives a deadline of 10.5. Only the method's address is kept, so
  // it must outlive the call.
  impl_->calls.push_back(Impl::Call{impl_->scene.time().game + delay, impl_->next_order++,
                                    ObjectRef(&target.object()), &target, &method});
  std::push_heap(impl_->calls.begin(), impl_->calls.end(), Impl::later);
}

void Scheduler::run_due_calls() {
  auto& calls = impl_->calls;
  // Calls made from here on (by the calls themselves) wait for the next frame's phase.
  const std::uint64_t phase_start = impl_->next_order;
  const double now = impl_->scene.time().game;
  assert(std::is_heap(calls.begin(), calls.end(), Impl::later) && "the delayed calls stay a heap");
  // A method that reschedules itself with delay 0 at time 5 gets deadline 5 but an order not below
  // phase_start, which ends the loop. No older due call is missed, since equal deadlines put the
  // lower order in front.
  while (!calls.empty() && calls.front().deadline <= now && calls.front().order < phase_start) {
    std::pop_heap(calls.begin(), calls.end(), Impl::later);
    // Copied and removed before it is invoked, because the method may push a new call and move the
    // vector's storage.
    const Impl::Call call = calls.back();
    calls.pop_back();
    if (call.target_object.get()) call.method->invoke(*call.target);
  }
}

RoutineHandle Scheduler::start(Component& owner, Routine routine) {
  auto handle = routine.release();
  if (!handle) return {};
  std::uint32_t index;
  if (!impl_->free_routines.empty()) {
    index = impl_->free_routines.back();
    impl_->free_routines.pop_back();
  } else {
    index = static_cast<std::uint32_t>(impl_->routines.size());
    impl_->routines.emplace_back();
  }
  Impl::RoutineSlot& slot = impl_->routines[index];
  assert(!slot.in_use && "a free routine slot holds no routine");
  slot.handle = handle;
  slot.owner = &owner;
  slot.in_use = true;
  // Taken before the first step: a routine that finishes at once frees its slot and raises the
  // generation, so running(id) is then false.
  const std::uint64_t id = Impl::id_of(index, slot.generation);
  handle.promise().waiting = false;
  handle.resume();  // may start further routines, so the slot is looked up again after
  impl_->settle(index);
  return RoutineHandle(this, id);
}

void Scheduler::resume_due_routines() {
  auto& due = impl_->due;
  due.clear();
  if (!impl_->any_may_be_due()) return;
  const std::uint64_t frame = impl_->scene.time().frame;
  // The routines resumed below record their next waits themselves (settle).
  double earliest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  for (std::uint32_t i = 0; i < impl_->routines.size(); ++i) {
    const Impl::RoutineSlot& slot = impl_->routines[i];
    if (!slot.in_use) continue;
    if (slot.wait_frame < frame && impl_->now(slot.clock) >= slot.deadline) {
      due.push_back(Impl::Due{i, slot.generation, slot.deadline, slot.order});
    } else {
      double& e = earliest[Impl::clock_index(slot.clock)];
      e = std::min(e, slot.deadline);
    }
  }
  impl_->earliest_deadline[0] = earliest[0];
  impl_->earliest_deadline[1] = earliest[1];
  std::sort(due.begin(), due.end(), [](const Impl::Due& a, const Impl::Due& b) {
    return a.deadline < b.deadline || (a.deadline == b.deadline && a.order < b.order);
  });
  for (const Impl::Due& d : due) {
    Impl::RoutineSlot& slot = impl_->routines[d.index];
    if (!slot.in_use || slot.generation != d.generation) continue;
    auto handle = slot.handle;
    handle.promise().waiting = false;
    handle.resume();
    impl_->settle(d.index);
  }
}

void Scheduler::drop_owner(const Component& owner) {
  for (std::uint32_t i = 0; i < impl_->routines.size(); ++i)
    if (impl_->routines[i].in_use && impl_->routines[i].owner == &owner) impl_->free_slot(i);
}

bool Scheduler::running(std::uint64_t id) const {
  const auto index = static_cast<std::uint32_t>(id & 0xffffffffu);
  const auto generation = static_cast<std::uint32_t>(id >> 32);
  return index < impl_->routines.size() && impl_->routines[index].in_use &&
         impl_->routines[index].generation == generation;
}

// Includes calls whose object is already gone, since those leave the heap only when they come due.
std::size_t Scheduler::pending_calls() const { return impl_->calls.size(); }

std::size_t Scheduler::waiting_routines() const {
  return static_cast<std::size_t>(std::count_if(impl_->routines.begin(), impl_->routines.end(),
                                                [](const Impl::RoutineSlot& s) { return s.in_use; }));
}

}  // namespace skimlark
