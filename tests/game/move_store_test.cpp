/*
 * Drives the in-game store of the move object through its purchase handlers and checks coins,
 * ownership, selection, labels and saved settings after each. Tests reach the store through
 * open_store, then call handlers as a button press would. A successful purchase or selection also
 * leaves the store, so another action needs another call to Store(). A refused one leaves it open.
 */
#include <gtest/gtest.h>

#include "tests/game/meta_fixture.h"

namespace {

using game_test::MetaTest;

class Store : public MetaTest {
 protected:
  // The balance goes straight into the live object, not into the settings, so a "totalcoins" key
  // found later was written by a handler.
  game::move& open_store(int coins) {
    start(false);
    world->ball->totalcoins = coins;
    world->ball->Store();
    return *world->ball;
  }
  bool store_open() const { return world->shown("store") && !world->shown("Startscreen"); }
};

struct ColorCase {
  const char* name;
  void (game::move::*handler)();
  int game::move::*owned;
  const char* key;
  const char* caption_label;
  int id;
  const char* state;
  const char* flash;
  const char* caption;
};
// Ids run from 1 to 4 because 0 is the default colour, the one Default() selects.
const ColorCase kColors[] = {
    {"yellow", &game::move::BallYellow, &game::move::ownyellow, "ownyellow", "yellowbuttontext", 1, "Yellow",
     "flash yellow", "Player Color Yellow Owned"},
    {"green", &game::move::BallGreen, &game::move::owngreen, "owngreen", "greenbuttontext", 2, "Green",
     "flash green", "Player Color Green Owned"},
    {"purple", &game::move::Ballpurple, &game::move::ownpurple, "ownpurple", "purplebuttontext", 3, "Purple",
     "flash purple", "Player Color Purple Owned"},
    {"pink", &game::move::Ballpink, &game::move::ownpink, "ownpink", "pinkbuttontext", 4, "Pink",
     "flash pink", "Player Color Pink Owned"},
};

class StoreColour : public Store, public ::testing::WithParamInterface<ColorCase> {};

// A colour costs 100, so a balance of 100 must end at exactly 0. The -1 fallbacks tell a saved 0
// from a key that was never written.
TEST_P(StoreColour, ExactlyTheColourPriceBuysAndSelectsIt) {
  const ColorCase& c = GetParam();
  game::move& m = open_store(100);
  (m.*c.handler)();
  EXPECT_EQ(m.totalcoins, 0);
  EXPECT_EQ(m.*c.owned, 1);
  EXPECT_EQ(m.playercolor, c.id);
  EXPECT_EQ(m.color, c.state);
  EXPECT_EQ(m.colorflash, c.flash);
  EXPECT_EQ(store.get_int("totalcoins", -1), 0);
  EXPECT_EQ(store.get_int(c.key, -1), 1);
  EXPECT_EQ(store.get_int("playercolor", -1), c.id);
  EXPECT_EQ(world->text(c.caption_label), c.caption);
  EXPECT_EQ(world->text("totalcoin"), "Coins 0");
  EXPECT_EQ(world->ball_animator().state, c.state) << "the new colour plays at once";
  EXPECT_FALSE(store_open());
}
INSTANTIATE_TEST_SUITE_P(Cases, StoreColour, ::testing::ValuesIn(kColors));

TEST_F(Store, OneCoinShortChangesNothingAndTheStoreStaysOpen) {
  game::move& m = open_store(99);
  // All four colours and the token can be tried in one visit because a refusal does not close the
  // store.
  for (const ColorCase& c : kColors) (m.*c.handler)();
  m.Lifetoken();
  EXPECT_EQ(m.totalcoins, 99);
  EXPECT_EQ(m.playercolor, 0);
  EXPECT_EQ(m.totaltokens, 0);
  EXPECT_TRUE(store_open());
  EXPECT_FALSE(m.itembought);
  EXPECT_FALSE(store.has_key("totalcoins"));

  // Ownership is set in memory only, so the missing "owngreen" key below shows that selecting a
  // colour saves the selection and not the ownership.
  m.owngreen = 1;  // an owned colour is selected whatever the balance
  m.BallGreen();
  EXPECT_EQ(m.playercolor, 2);
  EXPECT_EQ(m.totalcoins, 99);
  EXPECT_EQ(store.get_int("playercolor", -1), 2);
  EXPECT_FALSE(store.has_key("owngreen"));
  EXPECT_FALSE(store_open());
}

// The first token takes 1000 to 900 and ends the visit, so the second tap and the colour are
// refused although the coins would cover them.
TEST_F(Store, OneActionPerVisit) {
  game::move& m = open_store(1000);
  m.Lifetoken();
  m.Lifetoken();  // a double tap
  m.BallYellow();
  EXPECT_EQ(m.totaltokens, 1);
  EXPECT_EQ(m.totalcoins, 900);
  EXPECT_EQ(world->text("totallife"), "Life Tokens 1");

  m.Store();
  m.Back();
  m.Default();
  m.BallYellow();
  m.Multiplier();
  EXPECT_EQ(m.totalcoins, 900) << "nothing works once the store was left";
  EXPECT_EQ(m.ownyellow, 0);
  EXPECT_TRUE(world->shown("Startscreen"));
  EXPECT_FALSE(world->shown("store"));

  m.Store();
  // A colour other than 0 is put in first, so that the reset by Default() is visible. Going back
  // to the default colour is free.
  m.playercolor = 3;
  m.Default();
  EXPECT_EQ(m.playercolor, 0);
  EXPECT_EQ(m.color, "normal");
  EXPECT_EQ(store.get_int("playercolor", -1), 0);
  EXPECT_EQ(m.totalcoins, 900);
}

TEST_F(Store, TheMultiplierDoublesUpToThirtyTwo) {
  game::move& m = open_store(1000);
  m.Multiplier();
  EXPECT_EQ(m.multiplier, 2);
  EXPECT_EQ(m.totalcoins, 0);
  EXPECT_EQ(store.get_int("multiplier", -1), 2);
  EXPECT_EQ(world->text("mutiplyer2"), "Multiplier: 2");

  // Starts one step below the cap with coins for two steps: 2000 pays for 16 to 32 and leaves
  // 1000. That would still cover another step, so the later refusal comes from the cap and not
  // from the balance.
  m.multiplier = 16;
  m.totalcoins = 2000;
  m.Store();
  EXPECT_TRUE(world->shown("Multiplierbutton"));
  m.Multiplier();
  EXPECT_EQ(m.multiplier, 32);
  m.Store();
  EXPECT_FALSE(world->shown("Multiplierbutton")) << "hidden at the cap";
  m.Multiplier();
  EXPECT_EQ(m.multiplier, 32) << "the handler refuses on its own";
  EXPECT_EQ(m.totalcoins, 1000);
  EXPECT_TRUE(store_open());
}

// The colour and the multiplier need separate visits. 1300 less 100 less 1000 leaves the 200
// expected after the restart.
TEST_F(Store, PurchasesSurviveARestart) {
  game::move& m = open_store(1300);
  m.Ballpink();
  m.Store();
  m.Multiplier();
  start(false);
  const game::move& again = *world->ball;
  EXPECT_EQ(again.ownpink, 1);
  EXPECT_EQ(again.playercolor, 4);
  EXPECT_EQ(again.color, "Pink");
  EXPECT_EQ(again.multiplier, 2);
  EXPECT_EQ(again.dmultiplier, 20);
  EXPECT_EQ(again.totalcoins, 200);
  EXPECT_EQ(world->text("pinkbuttontext"), "Player Color Pink Owned");
}

}  // namespace
