#pragma once

// Named virtual buttons and touches. (Filled in by the input work; the frame loop already takes
// a snapshot at the start of every frame.)

namespace engine {

class Input {
 public:
  /// Makes this frame's snapshot from what arrived since the last one.
  void begin_frame();
};

}  // namespace engine
