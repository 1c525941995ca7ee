/*
 * Checks in which frame, and in what order, a component's routines and delayed calls run.
 * Clockwork writes each event with its frame number into one list; a test schedules work, steps
 * the scene in 0.25 s frames, then takes the list and compares it with the expected lines. Within
 * a frame the order is on_start, on_frame, delayed calls, routines, destruction. The list is
 * static and outlives each scene, so SetUp must empty it before a test begins.
 */
#include "engine/routine.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/schema.h"

namespace {

using skimlark::Component;
using skimlark::Routine;
using skimlark::Scene;

using Lines = std::vector<std::string>;

// Writes "frame N: what" lines, so that a test reads as a table of what ran in which frame.
class Clockwork : public Component {
 public:
  static Lines& log() {
    static Lines lines;
    return lines;
  }
  void note(const std::string& what) {
    log().push_back("frame " + std::to_string(scene().time().frame) + ": " + what);
  }

  // Scheduled from on_frame on chosen frames.
  std::vector<std::pair<std::string, float>> calls_on_frame1;
  void on_frame() override {
    note("on_frame");
    // on_frame comes before the delayed calls of the same frame, so a call made here with delay 0
    // still runs in frame 1.
    if (scene().time().frame == 1)
      for (auto& [method, delay] : calls_on_frame1) call_later(method, delay);
  }

  void A() { note("A"); }
  void B() { note("B"); }
  void Again() {
    note("Again");
    call_later("Again", 0.0f);  // reschedules itself: must not loop within the frame
  }

  // call_later finds methods by these strings, so a method missing here cannot be scheduled by
  // name.
  static void describe(skimlark::SchemaBuilder<Clockwork>& s) {
    s.method("A", &Clockwork::A).method("B", &Clockwork::B).method("Again", &Clockwork::Again);
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs for each test, so the same name may be registered repeatedly within one process.
    skimlark::register_component<Clockwork>("Clockwork");
    Clockwork::log().clear();
    clock = &scene.create_object("clock").add_component<Clockwork>();
  }
  // Leaves an empty list behind, so the next take returns only what was written since.
  Lines take() { return std::exchange(Clockwork::log(), {}); }
  void frames(int n, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) scene.step(dt);
  }
  Scene scene;
  Clockwork* clock = nullptr;
};

// The component is held by reference and must outlive the routine; the two floats are copied into
// the coroutine's own frame.
Routine waits(Clockwork& c, float game, float real) {
  c.note("first step");
  co_await skimlark::wait_seconds(game);
  c.note("after game wait");
  co_await skimlark::wait_realtime(real);
  c.note("after real wait");
}

TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitsEndAtTheFirstFramePastTheDeadline) {
  frames(1);
  // Drops the on_frame line of frame 1, so the comparison starts with the routine's first step.
  take();
  auto handle = clock->start_routine(waits(*clock, 0.5f, 0.0f));
  EXPECT_TRUE(handle.running());
  frames(4);
  // Frames are 0.25 s: started in frame 1 (t = 0.25), the 0.5 s wait ends at t = 0.75, frame 3;
  // a wait of 0 made there ends in frame 4, never in frame 3.
  EXPECT_EQ(take(), (Lines{"frame 1: first step", "frame 2: on_frame", "frame 3: on_frame",
                           "frame 3: after game wait", "frame 4: on_frame", "frame 4: after real wait",
                           "frame 5: on_frame"}));
  EXPECT_FALSE(handle.running());
  EXPECT_EQ(scene.scheduler().waiting_routines(), 0u);
}

TEST_F(RoutineTest, TimeScaleZeroHoldsGameWaitsButNotRealWaits) {
  // Game time stays at 0 while real time gains 0.25 s a frame. The real wait starts in frame 1 at
  // 0.25 s and ends at 0.75 s, frame 3.
  scene.time().time_scale = 0.0f;
  clock->start_routine(waits(*clock, 0.0f, 0.5f));  // the 0 s wait ends next frame even at scale 0
  // The lambda captures nothing on purpose: captures live in the closure, a temporary gone after
  // this statement, while parameters are kept in the coroutine's frame until it ends.
  clock->start_routine([](Clockwork& c) -> Routine {
    co_await skimlark::wait_seconds(0.25f);
    c.note("game wait over");
  }(*clock));
  frames(4);
  Lines lines = take();
  std::erase_if(lines, [](const std::string& l) { return l.ends_with("on_frame"); });
  EXPECT_EQ(lines, (Lines{"frame 0: first step", "frame 1: after game wait", "frame 3: after real wait"}));
  EXPECT_EQ(scene.time().game, 0.0);
  // At scale 2 one 0.25 s frame adds 0.5 s of game time, enough to pass the 0.25 s deadline held
  // back so far.
  scene.time().time_scale = 2.0f;
  frames(1);
  EXPECT_EQ(take(), (Lines{"frame 5: on_frame", "frame 5: game wait over"}));
}

TEST_F(RoutineTest, AShorterWaitMadeLaterEndsOnTimeBesideALongOne) {
  // The text is taken by value so that the routine keeps its own copy across the wait.
  auto after = [](Clockwork& c, float seconds, std::string what) -> Routine {
    co_await skimlark::wait_seconds(seconds);
    c.note(what);
  };
  clock->start_routine(after(*clock, 2.0f, "long wait over"));
  frames(2);
  clock->start_routine(after(*clock, 0.25f, "short wait over"));
  // A routine that, once resumed, starts another with a shorter wait than any left.
  clock->start_routine([](Clockwork& c, auto& next) -> Routine {
    co_await skimlark::wait_realtime(0.5f);
    c.note("starter resumed");
    // Adds a new wait while the routine phase is still running; it is due 0.25 s later, in frame
    // 5. The lambda behind next is a local of the test, so it is still alive here.
    c.start_routine(next(c, 0.25f, "started inside the phase"));
  }(*clock, after));
  frames(6);
  Lines lines = take();
  std::erase_if(lines, [](const std::string& l) { return l.ends_with("on_frame"); });
  // Frames are 0.25 s; the second and third routines start at t = 0.5 (frame 2).
  EXPECT_EQ(lines, (Lines{"frame 3: short wait over", "frame 4: starter resumed",
                          "frame 5: started inside the phase", "frame 8: long wait over"}));
}

TEST_F(RoutineTest, ARunCannotBeReset) {
  auto handle = clock->start_routine(waits(*clock, 1.0f, 1.0f));
  try {
    handle.reset();
    FAIL() << "reset returned";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "not supported");
  }
}

TEST_F(RoutineTest, DestroyingTheOwnerDestroysItsRoutines) {
  // Lives inside the suspended coroutine, so its destructor reports when the coroutine's frame is
  // torn down. The 1 s wait is not over by then, so the flag cannot come from a normal finish.
  struct Probe {
    bool* destroyed;
    ~Probe() { *destroyed = true; }
  };
  bool destroyed = false;
  auto handle = clock->start_routine([](Clockwork& c, bool* flag) -> Routine {
    Probe probe{flag};
    co_await skimlark::wait_seconds(1.0f);
    c.note("must not run");
  }(*clock, &destroyed));
  scene.destroy(clock->object());
  // Destruction takes effect at the end of a step, so one frame must pass before the flag is
  // checked.
  frames(1);
  EXPECT_TRUE(destroyed);
  // Brings the time to 1.25 s, past the 1 s deadline, so a surviving routine would have written
  // its line.
  frames(4);
  EXPECT_FALSE(handle.running());
  for (const auto& line : take()) EXPECT_EQ(line.find("must not run"), std::string::npos);
}

TEST_F(RoutineTest, DelayedCallsRunByDeadlineThenOrderMade) {
  // Made in frame 1's on_frame at t = 0.25; frames are 0.25 s.
  clock->calls_on_frame1 = {{"B", 0.5f}, {"A", 0.25f}, {"A", 0.5f}, {"B", 0.0f}, {"A", 0.0f}};
  frames(3);
  Lines lines = take();
  std::erase_if(lines, [](const std::string& l) { return l.ends_with("on_frame"); });
  // Made at 0.25 s, the calls are due at 0.75, 0.5, 0.75, 0.25 and 0.25 s. Equal deadlines keep
  // the order in which they were made, so B comes before A in frames 1 and 3.
  EXPECT_EQ(lines, (Lines{"frame 1: B", "frame 1: A", "frame 2: A", "frame 3: B", "frame 3: A"}));
}

TEST_F(RoutineTest, ACallMadeInsideThePhaseRunsNextFrame) {
  clock->calls_on_frame1 = {{"Again", 0.0f}};
  frames(3);
  Lines lines = take();
  std::erase_if(lines, [](const std::string& l) { return l.ends_with("on_frame"); });
  // Each run sets a deadline that has already been reached, yet there is one line per frame.
  EXPECT_EQ(lines, (Lines{"frame 1: Again", "frame 2: Again", "frame 3: Again"}));
}

TEST_F(RoutineTest, UnknownMethodNameLogsAndSchedulesNothing) {
  skimlark::LogCapture capture;
  clock->call_later("Nope", 0.0f);
  // No frame has been stepped, so the name is looked up when the call is made, not when it falls
  // due.
  EXPECT_EQ(scene.scheduler().pending_calls(), 0u);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].type, skimlark::LogType::Error);
  EXPECT_NE(capture.lines()[0].text.find("'Nope'"), std::string::npos);
}

TEST_F(RoutineTest, CallToADestroyedComponentIsDropped) {
  clock->call_later("A", 0.5f);
  scene.destroy(clock->object());
  // The call would be due in frame 2, but its object goes at the end of frame 1. The queue must
  // also be empty afterwards, not just silent.
  frames(4);
  for (const auto& line : take()) EXPECT_EQ(line.find(": A"), std::string::npos);
  EXPECT_EQ(scene.scheduler().pending_calls(), 0u);
}

TEST_F(RoutineTest, FrameOrderStartFrameCallsRoutinesDestruction) {
  struct Ordered : Component {
    Clockwork* c = nullptr;
    void on_start() override { c->note("on_start"); }
    void on_disable() override { c->note("destroyed"); }
  };
  auto& ordered = scene.create_object("o").add_component<Ordered>();
  // Must be set before the first step, because on_start runs inside the step and writes through
  // this pointer.
  ordered.c = clock;
  clock->call_later("A", 0.0f);
  clock->start_routine([](Clockwork& c) -> Routine {
    co_await skimlark::wait_seconds(0.0f);
    c.note("routine");
  }(*clock));
  // Requested before the frame begins, yet the object still gets its on_start and is removed only
  // after the routines have run.
  scene.destroy(ordered.object());
  frames(1);
  EXPECT_EQ(take(), (Lines{"frame 1: on_start", "frame 1: on_frame", "frame 1: A", "frame 1: routine",
                           "frame 1: destroyed"}));
}

}  // namespace
