#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace skimlark {

class Scheduler;

/// Storage of coroutine frames: a per-thread pool of size classes, so that a routine that
/// restarts itself reuses the frame of its predecessor instead of allocating.
void* routine_frame_allocate(std::size_t size);
void routine_frame_free(void* frame, std::size_t size) noexcept;

/// What a suspended routine waits for.
struct Wait {
  enum class Clock { Game, Real };
  Clock clock = Clock::Game;
  float seconds = 0.0f;
};

/// A timed routine: a C++20 coroutine that waits in game or real time. A Routine is a value that
/// has run nothing until a component starts it (Component::start_routine), which runs its first
/// step at once. The component owns it from then on: destroying the component destroys it.
class Routine {
 public:
  struct promise_type {
    Wait pending;          // the wait the routine is suspended on
    bool waiting = false;  // suspended on `pending` (false: not started, or finished)

    static void* operator new(std::size_t size) { return routine_frame_allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { routine_frame_free(frame, size); }

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset_frame();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset_frame(); }

  /// Hands the coroutine frame over (to the scheduler).
  std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  void reset_frame() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

/// `co_await wait_seconds(s)`: suspends for `s` seconds of game time (follows the time scale).
/// The wait ends in the first later frame whose game clock has reached the deadline, never in
/// the frame that made it (so a wait of 0 ends next frame).
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    h.promise().pending = wait;
    h.promise().waiting = true;
  }
  void await_resume() const noexcept {}
};
inline WaitAwaiter wait_seconds(float seconds) { return {Wait{Wait::Clock::Game, seconds}}; }
/// `co_await wait_realtime(s)`: as wait_seconds, in real (unscaled) time.
inline WaitAwaiter wait_realtime(float seconds) { return {Wait{Wait::Clock::Real, seconds}}; }

/// The engine's handle of a started routine. Reading it after the routine finished (or its
/// component went away) is safe.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(Scheduler* scheduler, std::uint64_t id) : scheduler_(scheduler), id_(id) {}

  /// True while the routine is suspended on a wait.
  bool running() const;
  /// A run cannot be started over: always throws std::logic_error("not supported").
  [[noreturn]] void reset() const;
  std::uint64_t id() const { return id_; }

 private:
  Scheduler* scheduler_ = nullptr;
  std::uint64_t id_ = 0;
};

}  // namespace skimlark
