#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/routine.h"

namespace skimlark {

class Component;
class Scene;
struct MethodInfo;

/// Delayed calls by method name and suspended routines, in the frame order's two phases.
class Scheduler {
 public:
  explicit Scheduler(Scene& scene);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// Schedules `method` of `target` at game time now + delay.
  void call_later(Component& target, const MethodInfo& method, float delay);
  /// Runs the first step of `routine` for `owner` and keeps it while it waits.
  RoutineHandle start(Component& owner, Routine routine);
  /// Destroys every routine `owner` has (its component is going away).
  void drop_owner(const Component& owner);
  /// Whether routine `id` is still waiting.
  bool running(std::uint64_t id) const;

  /// The delayed-call phase of a frame: calls made before this phase began whose deadline has
  /// come, in deadline order, then in the order they were made.
  void run_due_calls();
  /// The routine phase of a frame: waits made in an earlier frame whose deadline has come.
  void resume_due_routines();

  std::size_t pending_calls() const;
  std::size_t waiting_routines() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace skimlark
