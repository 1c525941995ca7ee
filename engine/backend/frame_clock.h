#pragma once

// The window's fixed-step clock: real time in, a whole number of 1/60 s steps out.

namespace skimlark::backend {

class FrameClock {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  /// A stall (a dragged window, a slow disk) runs at most this many steps; the rest of the lost
  /// time is dropped, so the game slows down for a moment instead of spiralling.
  static constexpr int kMaxSteps = 5;

  /// Adds `elapsed` real seconds and returns how many steps to run now.
  int advance(double elapsed) {
    if (elapsed > 0) accumulator_ += elapsed;
    int steps = 0;
    while (accumulator_ >= kStep && steps < kMaxSteps) {
      accumulator_ -= kStep;
      ++steps;
    }
    if (accumulator_ >= kStep) accumulator_ = 0.0;
    return steps;
  }
  /// Time carried over to the next frame, under one step.
  double carried() const { return accumulator_; }

 private:
  double accumulator_ = 0.0;
};

}  // namespace skimlark::backend
