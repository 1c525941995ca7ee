/*
 * Checks how the ball answers input and contacts, by driving a small game world frame by frame and
 * reading its public state. A test first runs a frame or a spawning round so that start-up is
 * done, then presses, touches or reports a contact, and steps time on. A contact changes health,
 * coins and sounds at once, while captions, animator states and the end sequence follow in a later
 * frame, so the frames between an action and its check matter. Some tests build a second world on
 * the same services.
 */
#include <gtest/gtest.h>

#include "engine/platform.h"
#include "engine/settings_store.h"
#include "tests/game/game_world.h"

namespace {

using game_test::GameWorld;
using game_test::kFrame;

// Members are built in declaration order, so the store and services must stand above the world
// that uses them. The constructor body runs after that, so the seed governs random draws from the
// first frame on, not any made while the world is built.
class Flight : public ::testing::Test {
 protected:
  Flight() { platform.seed(11); }
  // Calls the handler directly with no other object, so the tag alone decides the outcome and
  // physics plays no part.
  void contact(const char* tag) { w.ball->on_contact_begin(skimlark::Contact{nullptr, tag}); }
  skimlark::Platform platform;
  game_test::Services services{platform};
  skimlark::SettingsStore store;
  GameWorld w{store, &services};
};

TEST_F(Flight, JumpButtonAndTouchInOneFrameGiveTwoKicks) {
  w.frames(1);
  w.scene.input().press_button("Jump");
  w.scene.input().touch_began(0, {});
  w.frames(1);
  // One kick gives an upward velocity of 5, so two in one frame add up to 10 instead of the second
  // replacing the first.
  EXPECT_FLOAT_EQ(w.body->velocity.y, 10.0f);
  EXPECT_EQ(w.sound("jumpholder").plays_requested, 2);
}

TEST_F(Flight, TouchesKickBetweenRoundsButTheJumpButtonDoesNot) {
  w.frames(1);
  w.ball->player = false;
  w.scene.input().press_button("Jump");
  w.frames(1);
  EXPECT_FLOAT_EQ(w.body->velocity.y, 0.0f);
  w.scene.input().touch_began(0, {});
  w.frames(2);
  // The idle hold puts the ball back but keeps the kick for the next round.
  EXPECT_FLOAT_EQ(w.body->velocity.y, 5.0f);
  const skimlark::Vec3 p = w.ball_object->world_position();
  EXPECT_EQ(p, (skimlark::Vec3{0.0f, 10.0f, 0.0f}));
}

TEST_F(Flight, NoSoundWhenSoundIsOff) {
  store.set_int("soundon", 0);
  GameWorld quiet(store, &services);
  quiet.frames(1);
  quiet.scene.input().touch_began(0, {});
  quiet.frames(1);
  quiet.ball->on_contact_begin(skimlark::Contact{nullptr, "coin"});
  EXPECT_FLOAT_EQ(quiet.body->velocity.y, 5.0f);
  EXPECT_EQ(quiet.ball->coins, 1);
  EXPECT_EQ(quiet.sound("jumpholder").plays_requested, 0);
  EXPECT_EQ(quiet.sound("coinholder").plays_requested, 0);
}

TEST_F(Flight, BlueWallFlashesThenRecoversAfterFiveSeconds) {
  w.start_spawning_round();
  ASSERT_TRUE(w.sound("mainholder").is_playing());
  contact("wallb");
  EXPECT_EQ(w.ball->health, 1);
  EXPECT_FALSE(w.sound("mainholder").is_playing());
  EXPECT_TRUE(w.sound("dieingholder").is_playing());
  w.frames(1);
  EXPECT_EQ(w.ball_animator().state, "flash");
  // One frame plus 4.9 seconds stays short of the five-second recovery; the next 0.2 carry the
  // clock past it.
  w.seconds(4.9);
  EXPECT_EQ(w.ball->health, 1);
  w.seconds(0.2);
  EXPECT_EQ(w.ball->health, 2);
  EXPECT_EQ(w.ball_animator().state, "normal");
  EXPECT_TRUE(w.sound("mainholder").is_playing());
  EXPECT_FALSE(w.sound("dieingholder").is_playing());
  EXPECT_FALSE(w.ball->gameover);
  EXPECT_TRUE(w.ball->gamestart);
}

TEST_F(Flight, SecondBlueWallWithinTheRecoveryEndsTheRound) {
  w.start_spawning_round();
  contact("wallb");
  w.seconds(2.0);
  contact("wallb");
  EXPECT_EQ(w.ball->health, 0);
  w.frames(1);  // sees the end, plays "end", and the end sequence runs in the same frame
  EXPECT_FALSE(w.ball->gamestart);
  EXPECT_TRUE(w.shown("endscreen"));
  EXPECT_EQ(w.overlay().state, "red");
  EXPECT_EQ(w.ball->health, 2);
  EXPECT_EQ(w.ball->plays, 1);
}

TEST_F(Flight, HitSoonAfterARecoveryIsUndoneByAPendingRecovery) {
  w.start_spawning_round();
  contact("wallb");
  // The first recovery is due five seconds after the hit; those scheduled by later hurt frames are
  // still waiting at 5.1 seconds.
  w.seconds(5.1);
  ASSERT_EQ(w.ball->health, 2);
  // Every hurt frame scheduled a recovery: those still pending restore a new hit at once.
  contact("wallb");
  w.frames(2);
  EXPECT_EQ(w.ball->health, 2);
  EXPECT_EQ(w.ball_animator().state, "normal");
  EXPECT_FALSE(w.ball->gameover);
}

TEST_F(Flight, TwoBlueWallsInOneFrameStillEndTheRound) {
  w.start_spawning_round();
  contact("wallb");
  w.frames(1);
  contact("wallb");
  contact("wallb");
  // Health falls from 1 to 0 to -1 before a frame can look at it, so the end check has to accept
  // values below zero as well as zero.
  EXPECT_EQ(w.ball->health, -1);
  w.frames(1);
  EXPECT_FALSE(w.ball->gamestart);
  EXPECT_TRUE(w.shown("endscreen"));
  EXPECT_EQ(w.ball->health, 2);
}

TEST_F(Flight, GroundAndRedWallEndTheRoundAtFullHealth) {
  for (const char* tag : {"Ground", "wallr"}) {
    platform.seed(3);
    skimlark::SettingsStore fresh;
    GameWorld g(fresh, &services);
    g.start_spawning_round();
    ASSERT_EQ(g.ball->health, 2);
    g.ball->on_contact_begin(skimlark::Contact{nullptr, tag});
    EXPECT_TRUE(g.ball->gameover) << tag;
    g.frames(1);
    EXPECT_TRUE(g.shown("endscreen")) << tag;
    EXPECT_FALSE(g.ball->gameover) << tag;
  }
}

TEST_F(Flight, PickupsCountAtOnceAndReachTheBalancesAtGameOver) {
  w.start_spawning_round();
  contact("coin");
  contact("coin");
  contact("token");
  contact("Untagged");
  w.frames(1);
  EXPECT_EQ(w.text("coincard"), "Coins 2");
  EXPECT_EQ(w.text("lifecard"), "Life Tokens 1");
  EXPECT_EQ(w.ball->totalcoins, 0);
  contact("Ground");
  w.frames(1);
  EXPECT_EQ(w.ball->totalcoins, 2);
  EXPECT_EQ(w.ball->totaltokens, 1);
  EXPECT_EQ(store.get_int("totalcoins", -1), 2);
  EXPECT_EQ(store.get_int("totaltokens", -1), 1);
  EXPECT_TRUE(w.shown("uselifetoken"));
}

TEST_F(Flight, CoinTouchedThroughPhysicsCountsOnce) {
  w.ball_object->add_component<skimlark::SphereCollider>().radius = 0.4f;
  w.frames(1);
  // The coin lies 0.3 from the ball's resting place at (0, 10, 0), inside the collider's radius of
  // 0.4, so the two overlap from the start and the contact comes from physics.
  skimlark::Object& c = w.scene.instantiate(w.object("coin"), {0.3f, 10.0f, 0.0f}, {90.0f, 0.0f, 0.0f});
  skimlark::ObjectRef ref = &c;
  w.frames(3);
  EXPECT_FALSE(ref);
  EXPECT_EQ(w.ball->coins, 1);
}

TEST_F(Flight, ContinueSpendsATokenAndKeepsTheScore) {
  w.start_spawning_round();
  w.ball->score = 3000;
  w.ball->displayscore = 3000;
  w.ball->tokens = 1;
  contact("wallr");
  w.frames(1);
  ASSERT_TRUE(w.shown("uselifetoken"));
  ASSERT_EQ(w.ball->totaltokens, 1);
  w.ball->Liferestart();
  EXPECT_EQ(w.ball->totaltokens, 0);
  EXPECT_EQ(store.get_int("totaltokens", -1), 1);  // written by the next game over
  EXPECT_TRUE(w.shown("mainscreen"));
  EXPECT_FALSE(w.shown("endscreen"));
  EXPECT_EQ(w.overlay().state, "blank");
  w.seconds(1.1);  // Startb
  EXPECT_TRUE(w.ball->gamestart);
  w.seconds(1.1);  // Startgame
  EXPECT_TRUE(w.ball->player);
  // The ended round's pending score step may have added its last 100.
  const int resumed = w.ball->score;
  EXPECT_GE(resumed, 3000);
  EXPECT_LE(resumed, 3100);
  // The clock is about 0.1 seconds into the round, so 1.5 more seconds hold one score step, at one
  // second, and not the next at two.
  w.seconds(1.5);
  EXPECT_EQ(w.ball->score, resumed + 100);
}

TEST_F(Flight, SpeedReachesTheNamedObjectsWithinAFrame) {
  w.start_spawning_round();
  w.seconds(2.1);  // the first spawn is in flight
  skimlark::Object* copy = w.scene.find("blue wall(Clone)");
  ASSERT_NE(copy, nullptr);
  // Read before the change, because a copy keeps the speed it was spawned with.
  const int in_flight = copy->get_component<game::wall>()->speed2;
  w.ball->speed = 7;
  w.frames(1);
  EXPECT_EQ(w.object("blue wall").get_component<game::wall>()->speed2, 7);
  EXPECT_EQ(w.object("red wall").get_component<game::wall>()->speed2, 7);
  EXPECT_EQ(w.object("coin").get_component<game::coin>()->speed3, 7);
  EXPECT_EQ(w.object("token").get_component<game::coin>()->speed3, 7);
  EXPECT_EQ(copy->get_component<game::wall>()->speed2, in_flight);
}

}  // namespace
