/*
 * Pins down when a delayed action fires: at a later resume and not inside the call, on game time
 * or real time depending on the method used, and not once its component is gone. Host makes each
 * action append its tag to a list, which the tests read after stepping the scene by sixtieths of a
 * second.
 */
#include "brambleworks/scene/behaviour_run_delayed_ext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brambleworks/scene/bramble_behaviour.h"
#include "engine/scene.h"

namespace Brambleworks::Common {
namespace {

class Host : public BrambleBehaviour {
 public:
  skimlark::RoutineHandle Later(float delay, std::string tag) {
    return RunDelayed(delay, [this, tag] { fired.push_back(tag); });
  }
  skimlark::RoutineHandle LaterRealtime(float delay, std::string tag) {
    return RunDelayedRealtime(delay, [this, tag] { fired.push_back(tag); });
  }
  std::vector<std::string> fired;
};

constexpr float kFrame = 1.0f / 60;

class RunDelayedTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene_.step(kFrame);
  }
  skimlark::Scene scene_;
  Host& host_ = scene_.create_object("Host").add_component<Host>();
};

TEST_F(RunDelayedTest, ZeroDelayRunsAtTheNextResumeNotInsideTheCall) {
  skimlark::RoutineHandle handle = host_.Later(0.0f, "now");
  EXPECT_TRUE(host_.fired.empty());
  EXPECT_TRUE(handle.running());
  Frames(1);
  EXPECT_EQ(host_.fired, (std::vector<std::string>{"now"}));
  EXPECT_FALSE(handle.running());
  Frames(3);
  EXPECT_EQ(host_.fired.size(), 1u);
}

TEST_F(RunDelayedTest, RealtimeFiresWhileTimeScaleIsZeroAndGameTimeWaits) {
  scene_.time().time_scale = 0.0f;
  host_.Later(0.5f, "game");
  host_.LaterRealtime(0.5f, "real");
  // 29 frames are about 0.483 seconds, just short of the delay. Two more make about 0.517, past it
  // with room for rounding.
  Frames(29);
  EXPECT_TRUE(host_.fired.empty());
  Frames(2);
  EXPECT_EQ(host_.fired, (std::vector<std::string>{"real"}));
  Frames(120);
  EXPECT_EQ(host_.fired, (std::vector<std::string>{"real"}));

  // The 151 frames at scale zero added nothing to the game-time wait, so it still needs its full
  // half second.
  scene_.time().time_scale = 1.0f;
  Frames(29);
  EXPECT_EQ(host_.fired.size(), 1u);
  Frames(2);
  EXPECT_EQ(host_.fired, (std::vector<std::string>{"real", "game"}));
}

TEST_F(RunDelayedTest, ActionNeverRunsOnceItsComponentIsGone) {
  host_.Later(0.1f, "late");
  BehaviourRunDelayedExt::RunDelayedRealtime(host_, 0.1f, {});  // an empty action is harmless
  // The host reference must not be used after this, so the test asks the scheduler whether any
  // routine is left.
  scene_.destroy(host_.object());
  Frames(30);
  EXPECT_EQ(scene_.scheduler().waiting_routines(), 0u);
}

}  // namespace
}  // namespace Brambleworks::Common
