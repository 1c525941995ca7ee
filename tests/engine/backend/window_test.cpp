// The window itself, opened on SDL's off-screen driver: a minimised window lets no time reach
// the game, and the game goes on where it was when the window is back.

#include "engine/backend/window.h"

#include "engine/backend/frame_clock.h"
#include "engine/internal/sanitizers.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#if defined(SKIMLARK_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/scene.h"
#include "engine/widgets.h"

namespace {

void push_window_event(SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(what);
  SDL_PushEvent(&event);
}

// A window on SDL's off-screen driver, over a scene the test fills.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(SKIMLARK_ADDRESS_SANITIZER)
    // The off-screen driver's graphics libraries keep some of what they allocate until the
    // process ends (they are unloaded first, so no suppression can name them): not leaks of ours.
    __lsan_disable();
#endif
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    skimlark::register_engine_components();
  }
  void TearDown() override {
    window.reset();
#if defined(SKIMLARK_ADDRESS_SANITIZER)
    __lsan_enable();
#endif
  }
  void open() {
    skimlark::backend::WindowOptions options;
    options.software = true;
    // The window's real time is the test's: however slow the machine, each frame sees the time
    // the test let pass.
    options.clock = [this] { return now; };
    window = skimlark::backend::Window::open(scene, options);
    ASSERT_TRUE(window) << "the off-screen video driver is missing";
  }
  // Runs real-time frames, one for each 1/60 s of `seconds` the clock is moved on.
  void run_for(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      now += skimlark::backend::FrameClock::kStep;
      window->frame(false);
    }
  }
  skimlark::Scene scene;
  std::unique_ptr<skimlark::backend::Window> window;
  double now = 1000.0;  // the window's clock, in seconds
};

TEST_F(Window, MinimisedWindowStopsTheGameClockAndRestoringResumesIt) {
  // Music that loops, so that there is a sound to hold while minimised.
  auto& music = scene.create_object("Music").add_component<skimlark::AudioSource>();
  music.clip.name = "music";
  music.loop = true;
  music.play();
  ASSERT_NO_FATAL_FAILURE(open());

  run_for(0.1);
  EXPECT_GT(scene.time().game, 0.0);

  // SDL hands out an event pushed during its last poll from the poll after next: give each
  // event two frames to arrive.
  push_window_event(SDL_WINDOWEVENT_MINIMIZED);
  window->frame(false);
  window->frame(false);
  ASSERT_TRUE(window->minimised());
  const double before = scene.time().game;
  run_for(0.3);
  EXPECT_EQ(scene.time().game, before) << "no step while minimised";
  // The sounds wait too (when a sound device, even SDL's dummy one, is open).
  const bool sound = Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
  if (sound) {
    EXPECT_GT(Mix_Paused(-1), 0);
  }

  push_window_event(SDL_WINDOWEVENT_RESTORED);
  window->frame(false);
  window->frame(false);
  EXPECT_FALSE(window->minimised());
  if (sound) {
    EXPECT_EQ(Mix_Paused(-1), 0);
  }
  // Back where it was: the minimised time is not caught up in a burst of steps.
  EXPECT_LT(scene.time().game - before,
            (skimlark::backend::FrameClock::kMaxSteps - 1) * skimlark::backend::FrameClock::kStep);
  run_for(0.1);
  EXPECT_GT(scene.time().game, before);
}

// A page in a hidden browser tab runs no frame until it is back, and then hears of both changes
// at once: the time away must not reach the game either.
TEST_F(Window, HiddenAndShownBetweenTwoFramesLetsNoTimeReachTheGame) {
  ASSERT_NO_FATAL_FAILURE(open());
  run_for(0.1);

  const double before = scene.time().game;
  push_window_event(SDL_WINDOWEVENT_HIDDEN);
  push_window_event(SDL_WINDOWEVENT_SHOWN);
  now += 0.3;
  window->frame(false);
  EXPECT_FALSE(window->minimised());
  EXPECT_LT(scene.time().game - before,
            (skimlark::backend::FrameClock::kMaxSteps - 1) * skimlark::backend::FrameClock::kStep);
}

}  // namespace
