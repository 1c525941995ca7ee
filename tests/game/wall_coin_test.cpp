/*
 * Steps a small scene holding walls and coins and checks how far they scroll and when they are
 * removed. Objects are watched through ObjectRef, which tests false once its object is gone, so
 * removal can be checked after a step without touching a dead object. Contacts are first fed
 * straight to the components, then produced by real colliders.
 */
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "engine/scene.h"
#include "game/coin.h"
#include "game/register.h"
#include "game/wall.h"
#include "tests/game/game_world.h"

namespace {

using game_test::kFrame;

class Movers : public ::testing::Test {
 protected:
  void SetUp() override { game::register_game_types(); }

  // Places an object at x = 9 with a T on it. The speed field has a different name in each type,
  // so if constexpr keeps the other branch from being compiled.
  template <class T>
  skimlark::Object& mover(int speed, skimlark::Vec3 euler = {}) {
    skimlark::Object& o = scene.create_object("mover");
    o.transform().local_position = {9.0f, 5.0f, 0.0f};
    o.transform().local_euler = euler;
    T& c = o.add_component<T>();
    if constexpr (std::is_same_v<T, game::wall>)
      c.speed2 = speed;
    else
      c.speed3 = speed;
    return o;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) scene.step(kFrame);
  }
  skimlark::Scene scene;
};

TEST_F(Movers, WallAndCoinScrollLeftAtTheirSpeed) {
  skimlark::ObjectRef w = &mover<game::wall>(5);
  skimlark::ObjectRef c = &mover<game::coin>(5, {90.0f, 0.0f, 0.0f});  // lying, as spawned
  frames(60);
  ASSERT_TRUE(w && c);
  // 60 frames make one second: 9 - 5 * 1 = 4.
  EXPECT_NEAR(w->world_position().x, 4.0f, 1e-3f);
  EXPECT_NEAR(c->world_position().x, 4.0f, 1e-3f);
  // The coin's tilt about x must not turn its path away from the world's x axis.
  EXPECT_NEAR(c->world_position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(c->world_position().z, 0.0f, 1e-4f);
}

TEST_F(Movers, SlowWallGoesAtOnceCoinKeepsMoving) {
  skimlark::ObjectRef w = &mover<game::wall>(4);
  skimlark::ObjectRef c = &mover<game::coin>(4);
  frames(1);
  EXPECT_FALSE(w);  // gone at the end of its first frame
  frames(59);
  ASSERT_TRUE(c);
  // 1 + 59 frames at speed 4: 9 - 4 = 5.
  EXPECT_NEAR(c->world_position().x, 5.0f, 1e-3f);
}

TEST_F(Movers, ContactWithBallOrLeftEdgeRemoves) {
  struct Case {
    const char* tag;
    bool removed;
  };
  // "wallb" shows that the whole tag counts, not just its beginning.
  for (const Case& k :
       {Case{"Player", true}, Case{"wall", true}, Case{"Ground", false}, Case{"wallb", false}}) {
    skimlark::ObjectRef w = &mover<game::wall>(5);
    skimlark::ObjectRef c = &mover<game::coin>(5);
    // The contact's pointer is null, so the handlers have to decide from the tag alone.
    w->get_component<game::wall>()->on_contact_begin(skimlark::Contact{nullptr, k.tag});
    c->get_component<game::coin>()->on_contact_begin(skimlark::Contact{nullptr, k.tag});
    frames(1);
    EXPECT_EQ(!w, k.removed) << k.tag;
    EXPECT_EQ(!c, k.removed) << k.tag;
  }
}

TEST_F(Movers, PhysicsContactWithTheLeftEdgeBody) {
  skimlark::Object& edge = scene.create_object("left edge");
  edge.set_tag("wall");
  // The box is 1 wide, so its right face is at -8 + 0.5 = -7.5; it spans y from -4 to 16, which
  // covers the wall's height of 5.
  edge.transform().local_position = {-8.0f, 6.0f, 0.0f};
  edge.add_component<skimlark::BoxCollider>().size = {1.0f, 20.0f, 4.0f};
  skimlark::Object& w = mover<game::wall>(5);
  w.add_component<skimlark::Rigidbody>().kinematic = true;
  w.add_component<skimlark::BoxCollider>();
  skimlark::ObjectRef ref = &w;
  frames(60 * 3);  // x = 9 - 15 = -6: not yet there
  EXPECT_TRUE(ref);
  // After 210 frames x would be 9 - 5 * 3.5 = -8.5, well past the face.
  frames(30);  // passes x = -7.5 and touches
  EXPECT_FALSE(ref);
}

}  // namespace
