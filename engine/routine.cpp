#include "engine/routine.h"

#include <new>
#include <stdexcept>

#include "engine/internal/sanitizers.h"
#include "engine/scheduler.h"

namespace skimlark {

// ---- coroutine frame pool ----

namespace {

// Frames up to kLargest bytes come from free lists of kGranule-sized classes; larger ones
// go to the global heap. Under AddressSanitizer every frame goes to the heap, so that a use
// after destruction is still caught.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kLargest = 2048;
constexpr std::size_t kClasses = kLargest / kGranule;

#if defined(SKIMLARK_ADDRESS_SANITIZER)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

struct FreeFrame {
  FreeFrame* next;
};

struct FramePool {
  FreeFrame* lists[kClasses] = {};
  ~FramePool() {
    for (FreeFrame*& head : lists)
      while (head) ::operator delete(std::exchange(head, head->next));
  }
};

FramePool& frame_pool() {
  thread_local FramePool pool;
  return pool;
}

std::size_t size_class(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* routine_frame_allocate(std::size_t size) {
  if (!kPooled || size > kLargest || size == 0) return ::operator new(size);
  const std::size_t cls = size_class(size);
  FreeFrame*& head = frame_pool().lists[cls];
  if (head) return std::exchange(head, head->next);
  return ::operator new((cls + 1) * kGranule);
}

void routine_frame_free(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  if (!kPooled || size > kLargest || size == 0) {
    ::operator delete(frame);
    return;
  }
  FreeFrame*& head = frame_pool().lists[size_class(size)];
  head = new (frame) FreeFrame{head};
}

// ---- handles ----

bool RoutineHandle::running() const { return scheduler_ && scheduler_->running(id_); }

void RoutineHandle::reset() const { throw std::logic_error("not supported"); }

}  // namespace skimlark
