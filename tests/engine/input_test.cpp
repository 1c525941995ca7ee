/*
 * Drives the input state by hand, frame by frame. Key, script and touch events are fed in between
 * frames, and begin_frame turns them into what buttons and touches show until the next call, so a
 * check made before begin_frame would miss them. A touch shows one phase per frame, so a tap that
 * starts and ends between two frames is spread over several.
 */
#include "engine/input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using skimlark::Input;
using skimlark::Key;
using skimlark::TouchPhase;

// Keeps the order of touches(), which the tests rely on when two fingers are down.
std::vector<TouchPhase> phases(const Input& input) {
  std::vector<TouchPhase> out;
  for (const auto& t : input.touches()) out.push_back(t.phase);
  return out;
}

TEST(Input, JumpGoesDownOnlyInTheFrameAfterThePress) {
  Input input;
  input.key_down(Key::Space);
  input.begin_frame();
  EXPECT_TRUE(input.button_down("Jump"));
  EXPECT_TRUE(input.button_held("Jump"));

  input.key_down(Key::Space);  // auto-repeat
  input.begin_frame();
  EXPECT_FALSE(input.button_down("Jump"));
  EXPECT_TRUE(input.button_held("Jump"));

  input.key_up(Key::Space);
  input.begin_frame();
  EXPECT_FALSE(input.button_held("Jump"));
}

TEST(Input, SpaceAndUpShareJump) {
  Input input;
  input.key_down(Key::Up);
  input.begin_frame();
  EXPECT_TRUE(input.button_down("Jump"));

  // The second key of a held button is not a new press, and releasing one key keeps it held.
  input.key_down(Key::Space);
  // Space went down before Up is released, so Jump has a key holding it throughout and the frame
  // shows neither a release nor a new press.
  input.key_up(Key::Up);
  input.begin_frame();
  EXPECT_FALSE(input.button_down("Jump"));
  EXPECT_TRUE(input.button_held("Jump"));

  input.key_up(Key::Space);
  input.key_down(Key::Left);  // bound to nothing
  input.begin_frame();
  EXPECT_FALSE(input.button_held("Jump"));
  EXPECT_FALSE(input.button_down("Nothing"));
}

TEST(Input, ScriptPressLastsOneFrame) {
  Input input;
  input.press_button("Jump");
  input.press_button("Unknown");  // ignored
  input.begin_frame();
  EXPECT_TRUE(input.button_down("Jump"));
  EXPECT_TRUE(input.button_held("Jump"));
  // No release was sent: the script's press runs out by itself at the next frame.
  input.begin_frame();
  EXPECT_FALSE(input.button_down("Jump"));
  EXPECT_FALSE(input.button_held("Jump"));
}

TEST(Input, QuickTapIsSeenAsBeganThenEnded) {
  Input input;
  input.touch_began(0, {10, 20, 0});
  input.touch_ended(0, {10, 20, 0});
  input.begin_frame();
  ASSERT_EQ(input.touch_count(), 1);
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
  EXPECT_EQ(input.touches()[0].position, (skimlark::Vec3{10, 20, 0}));
  // The end was already queued before the first frame but is held back, so that Began gets a frame
  // of its own. The touch is dropped one frame after Ended.
  input.begin_frame();
  EXPECT_EQ(phases(input), std::vector<TouchPhase>{TouchPhase::Ended});
  input.begin_frame();
  EXPECT_EQ(input.touch_count(), 0);
}

TEST(Input, HeldTouchGoesThroughItsPhases) {
  Input input;
  input.touch_began(1, {});
  input.begin_frame();
  // Finger 1 went down a frame earlier, yet finger 0 is listed first: the order goes by finger
  // number, not by time.
  input.touch_began(0, {});
  input.touch_moved(1, {5, 0, 0});
  input.begin_frame();
  // First finger first; a touch that began this frame stays Began even if it also moved.
  EXPECT_EQ(input.touches()[0].finger, 0);
  EXPECT_EQ(phases(input), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved}));
  // No event arrived since the last frame, so both fingers turn Stationary, whether they had just
  // begun or moved.
  input.begin_frame();
  EXPECT_EQ(phases(input), (std::vector<TouchPhase>{TouchPhase::Stationary, TouchPhase::Stationary}));
  input.touch_ended(1, {});
  input.begin_frame();
  EXPECT_EQ(phases(input), (std::vector<TouchPhase>{TouchPhase::Stationary, TouchPhase::Ended}));
  input.begin_frame();
  EXPECT_EQ(input.touch_count(), 1);
}

TEST(Input, TwoQuickTapsOfOneFingerAreTwoBegins) {
  Input input;
  for (int i = 0; i < 2; ++i) {
    input.touch_began(0, {});
    input.touch_ended(0, {});
  }
  std::vector<TouchPhase> seen;
  // Four phases are expected, so five frames leave room for a stray or repeated one to show up in
  // the list.
  for (int frame = 0; frame < 5; ++frame) {
    input.begin_frame();
    for (const auto& t : input.touches()) seen.push_back(t.phase);
  }
  EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                                           TouchPhase::Ended}));
}

}  // namespace
