#include "engine/backend/frame_clock.h"

#include <gtest/gtest.h>

namespace {

using skimlark::backend::FrameClock;

TEST(FrameClock, RunsWholeStepsAndCarriesTheRest) {
  FrameClock clock;
  EXPECT_EQ(clock.advance(FrameClock::kStep * 0.5), 0);
  EXPECT_EQ(clock.advance(FrameClock::kStep * 0.75), 1);  // 1.25 steps so far
  EXPECT_NEAR(clock.carried(), FrameClock::kStep * 0.25, 1e-12);
  EXPECT_EQ(clock.advance(FrameClock::kStep * 2.0), 2);
  EXPECT_EQ(clock.advance(-1.0), 0);  // a clock that went back adds nothing
}

TEST(FrameClock, LongStallRunsABoundedNumberOfSteps) {
  FrameClock clock;
  EXPECT_EQ(clock.advance(3.0), FrameClock::kMaxSteps);
  // The rest of the stall is dropped, not paid back over the next frames.
  EXPECT_LT(clock.carried(), FrameClock::kStep);
  EXPECT_EQ(clock.advance(FrameClock::kStep), 1);
}

}  // namespace
