// The window's painter drawing the game's screens into a software renderer, in the one batch a
// GPU renderer draws: every screen, a busy round at the pace limit included, is a few draw calls
// a frame, and a screen that stands still is not drawn again until something on it changes.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/backend/painter.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "game/move.h"
#include "tests/app/game_play.h"

namespace {

using app_test::GamePlay;

class PainterFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface_);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_TRUE(renderer_);
    painter_ = std::make_unique<skimlark::backend::Painter>(renderer_, skimlark::backend::Fonts{}, true);
  }
  void TearDown() override {
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    TTF_Quit();
  }

  struct Frames {
    int most_calls = 0;  // the most draw calls one frame made
    int drawn = 0;       // frames drawn at all
  };
  // `count` frames of play, each drawn; `before` runs before each frame.
  Frames run(GamePlay& play, int count, const std::function<void()>& before = {}) {
    Frames frames;
    for (int i = 0; i < count; ++i) {
      if (before) before();
      play.line("frames 1");
      skimlark::Scene& scene = play.scene();
      if (painter_->draw(scene, skimlark::Layout::of(scene), {0, 0, 540, 960})) ++frames.drawn;
      frames.most_calls = std::max(frames.most_calls, painter_->draw_calls());
    }
    return frames;
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<skimlark::backend::Painter> painter_;
};

constexpr int kMostCalls = 40;

TEST_F(PainterFrames, EveryScreenTakesAFewDrawCalls) {
  GamePlay play;
  const struct {
    const char* line;
    const char* screen;
  } steps[] = {
      {"wait 2.5", "Canvas/dailyrewardscreen"},
      {"click Canvas/dailyrewardscreen/Claim button", "Canvas/howtoplay"},
      {"click Canvas/howtoplay/How to play OK", "Canvas/Startscreen"},
      {"click Canvas/Startscreen/Store button", "Canvas/store"},
      {"click Canvas/store/Store back", "Canvas/Startscreen"},
      {"click Canvas/Startscreen/Options button", "Canvas/optionsscreen"},
      {"click Canvas/optionsscreen/Options back", "Canvas/Startscreen"},
  };
  for (const auto& step : steps) {
    play.line(step.line);
    const Frames frames = run(play, 30);
    EXPECT_TRUE(GamePlay::shown(play.dump(), step.screen)) << step.line;
    EXPECT_GT(frames.drawn, 0) << step.screen;
    EXPECT_LE(frames.most_calls, kMostCalls) << step.screen;
  }

  // A round at the pace limit: a column every 0.1 s at the top speed, so the field is full of
  // walls and coins; the ball, a ghost held at one height, never ends it.
  skimlark::Object& ball_object = *play.scene().find("ball");
  game::move& ball = *ball_object.get_component<game::move>();
  if (auto* collider = ball_object.get_component<skimlark::SphereCollider>()) collider->set_enabled(false);
  auto hold = [&] {
    ball_object.transform().local_position = {0, 7, 0};
    if (auto* body = ball_object.get_component<skimlark::Rigidbody>()) body->velocity = {0, 0, 0};
  };
  play.line("click Canvas/Startscreen/startbutton");
  run(play, 300, hold);
  ball.speed = 7;
  ball.gamespeed = 0.1f;
  const Frames round = run(play, 240, hold);
  int walls = 0;
  for (const skimlark::Object* o : play.scene().objects())
    if (!o->is_template() && o->active_in_hierarchy() && o->get_component<skimlark::BoxCollider>()) ++walls;
  EXPECT_GT(walls, 40) << "the field is full";
  EXPECT_GT(round.drawn, 200) << "a moving field is drawn nearly every frame";
  EXPECT_LE(round.most_calls, kMostCalls);
}

TEST_F(PainterFrames, AStillScreenIsDrawnAgainOnlyWhenItChanges) {
  GamePlay play;
  play.line("wait 2.5");
  play.line("click Canvas/dailyrewardscreen/Claim button");
  play.line("click Canvas/howtoplay/How to play OK");
  run(play, 60);  // the menu fades in
  // Only the stars behind it move, ten steps a second, so about one frame in six is drawn.
  const Frames still = run(play, 120);
  EXPECT_GE(still.drawn, 10);
  EXPECT_LE(still.drawn, 24);
  // A finger on a button shows at once.
  play.line("press Canvas/Startscreen/Store button");
  skimlark::Scene& scene = play.scene();
  EXPECT_TRUE(painter_->draw(scene, skimlark::Layout::of(scene), {0, 0, 540, 960}));
  // And asked to, it draws the same frame again (a screenshot, a window uncovered).
  EXPECT_TRUE(painter_->draw(scene, skimlark::Layout::of(scene), {0, 0, 540, 960}, nullptr, true));
}

}  // namespace
