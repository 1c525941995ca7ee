/*
 * Calls the controller's advert handlers, ends the advert with a chosen result and checks coins,
 * tokens, flags, labels and the stored values. A handler raises its flag, registers the controller
 * as a listener and shows the video; end_ad() then delivers the result, and the flag decides what
 * is paid. The advert mode has to be chosen before start(), since the first frame already runs
 * there. Other tests cover the advert at game over, which registers no listener, and the banner,
 * which waits for its placement.
 */
#include <gtest/gtest.h>

#include "game/bannerad.h"
#include "tests/game/meta_fixture.h"

namespace {

using game_test::MetaTest;
using sdk::ShowResult;

class Adverts : public MetaTest {
 protected:
  // Usable only after start(), which creates the world. ads() belongs to the fixture and works
  // before that.
  game::move& m() { return *world->ball; }
  sdk::Advertising& ads() { return services.ads; }
};

// Each of the three requests with each result: what is paid, which flag stays and whether the
// controller stays registered for later results.
struct RequestCase {
  const char* request;
  void (game::move::*handler)();
  // The flag that the handler raises. While it stays set, the payment is still owed and a later
  // finished video can make it.
  bool game::move::*flag;
  ShowResult result;
  int coins_after;
  int tokens_after;
  bool flag_after;
  bool registered_after;
};
// Coins and extra life are paid for a finished video only; otherwise flag and registration stay.
// The daily reward differs: with an offer of 40, finishing pays 80, skipping still pays the plain
// 40, and a failure pays nothing. A skip there clears the flag but leaves the controller
// registered.
const RequestCase kRequestCases[] = {
    {"Extracoins", &game::move::Extracoins, &game::move::morecoins, ShowResult::Finished, 25, 0, false,
     false},
    {"Extracoins", &game::move::Extracoins, &game::move::morecoins, ShowResult::Skipped, 0, 0, true, true},
    {"Extracoins", &game::move::Extracoins, &game::move::morecoins, ShowResult::Failed, 0, 0, true, true},
    {"Videolife", &game::move::Videolife, &game::move::videolife, ShowResult::Finished, 0, 0, false, false},
    {"Videolife", &game::move::Videolife, &game::move::videolife, ShowResult::Skipped, 0, 0, true, true},
    {"Videolife", &game::move::Videolife, &game::move::videolife, ShowResult::Failed, 0, 0, true, true},
    {"Doubblerewards", &game::move::Doubblerewards, &game::move::rewardvideo, ShowResult::Finished, 80, 0,
     false, false},
    {"Doubblerewards", &game::move::Doubblerewards, &game::move::rewardvideo, ShowResult::Skipped, 40, 0,
     false, true},
    {"Doubblerewards", &game::move::Doubblerewards, &game::move::rewardvideo, ShowResult::Failed, 0, 0, true,
     true},
};

class AdvertsRequest : public Adverts, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(AdvertsRequest, EachRequestWithEachResult) {
  const RequestCase& c = GetParam();
  game_test::GameWorld& w = start(false);
  // Set after start(), so the first frame cannot overwrite them. The end screen is shown and the
  // main screen hidden, the opposite of what a finished life video must leave, so the checks below
  // see a real change.
  m().daliyreward = 40;
  m().getcoins = true;
  w.object("dailyrewardscreen").set_active(true);
  w.object("endscreen").set_active(true);
  w.object("mainscreen").set_active(false);
  skimlark::LogCapture log;

  (m().*c.handler)();
  // A reference into the controller, so the second check reads the value left after the result was
  // delivered.
  bool& flag = m().*c.flag;
  EXPECT_TRUE(flag);
  EXPECT_EQ(events(), 1u) << "VideoAd once per request, before the outcome is known";
  EXPECT_EQ(ads().calls().back(), (sdk::AdCall{"show", "rewardedVideo", {}, false}));
  end_ad(c.result);

  EXPECT_EQ(m().totalcoins, c.coins_after);
  // With 0 as the fallback, an unpaid result passes whether the key was never written or holds 0.
  EXPECT_EQ(store.get_int("totalcoins", 0), c.coins_after);
  EXPECT_EQ(m().totaltokens, c.tokens_after);
  EXPECT_EQ(flag, c.flag_after);
  EXPECT_EQ(ads().has_listener(&m()), c.registered_after);
  EXPECT_EQ(events(), 1u);
  const bool failed = c.result == ShowResult::Failed;
  EXPECT_EQ(log.texts(), failed ? std::vector<std::string>{"The ad did not finish due to an error."}
                                : std::vector<std::string>{});

  const std::string request = c.request;
  if (request == "Doubblerewards") {
    // Only a failure keeps the offer open: the screen stays up, the offer is still 40 and getcoins
    // stays true, so the reward can be taken without a video.
    EXPECT_EQ(w.shown("dailyrewardscreen"), failed) << "a failed video leaves the plain take possible";
    EXPECT_EQ(m().daliyreward, c.result == ShowResult::Finished ? 80 : 40)
        << "the doubled offer stays doubled";
    if (!failed) {
      EXPECT_EQ(w.text("totalcoin"), "Coins " + std::to_string(c.coins_after));
    }
    EXPECT_EQ(m().getcoins, failed);
  }
  if (request == "Videolife" && c.result == ShowResult::Finished) {
    EXPECT_TRUE(w.shown("mainscreen"));
    EXPECT_FALSE(w.shown("endscreen"));
    EXPECT_EQ(w.overlay().state, "blank");
    EXPECT_FALSE(m().gamestart);
    // Slightly more than the one-second delay, so rounding in the frame times cannot leave the
    // restart just ahead.
    w.seconds(1.05);
    EXPECT_TRUE(m().gamestart) << "the round continues 1 s later";
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, AdvertsRequest, ::testing::ValuesIn(kRequestCases));

TEST_F(Adverts, ExtraCoinsLabelIsEnglishWhateverTheLanguage) {
  platform.system_language = "German";
  start(false);
  m().Extracoins();
  end_ad(ShowResult::Finished);
  EXPECT_EQ(world->text("totalcoin"), "Coins 25");
  EXPECT_EQ(store.get_int("totalcoins", -1), 25);
}

TEST_F(Adverts, DoublingATokenOfferAddsTwoTokens) {
  start(false);
  // An offer of one token becomes 2, and those 2 are added to a total of 0.
  m().daliyrewardt = 1;
  m().Doubblerewards();
  end_ad(ShowResult::Finished);
  EXPECT_EQ(m().totaltokens, 2);
  EXPECT_EQ(m().daliyrewardt, 2);
  EXPECT_EQ(store.get_int("totaltokens", -1), 2);
  EXPECT_EQ(world->text("totallife"), "Life Tokens 2");
}

TEST_F(Adverts, ASkippedCoinVideoPaysOnTheNextFinishedVideoEvenTheGameOverOne) {
  start(false);
  m().Extracoins();
  end_ad(ShowResult::Skipped);
  EXPECT_EQ(m().totalcoins, 0);

  // With rand at 3, the third game over shows an advert. That advert registers no listener of its
  // own; the coins arrive because the skipped video left both the registration and morecoins in
  // place. The payment then clears both, so it is made once.
  m().rand = 3;
  for (int i = 0; i < 3; ++i) {
    m().plays2 = false;
    m().Gameover();
  }
  ASSERT_EQ(ads().calls().back(), (sdk::AdCall{"show", std::nullopt, {}, false})) << "the game-over advert";
  end_ad(ShowResult::Finished);
  EXPECT_EQ(m().totalcoins, 25);
  EXPECT_FALSE(m().morecoins);
  EXPECT_FALSE(ads().has_listener(&m()));
}

TEST_F(Adverts, NoReadyVideoMeansNoFlagNoShowAndNoEvent) {
  // Without a ready video a handler must do nothing at all: a flag left set here would be paid by
  // some later advert.
  ads().reset(sdk::AdsMode::Never);
  start(false);
  m().Extracoins();
  m().Videolife();
  m().Doubblerewards();
  EXPECT_FALSE(m().morecoins || m().videolife || m().rewardvideo);
  EXPECT_EQ(events(), 0u);
  EXPECT_FALSE(ads().has_listener(&m()));
  for (const sdk::AdCall& call : ads().calls()) EXPECT_NE(call.call, "show");
}

struct GameOverCase {
  const char* name;
  sdk::AdsMode mode;
  bool working;
  bool shown;
};

class AdvertsGameOver : public Adverts, public ::testing::WithParamInterface<GameOverCase> {};

TEST_P(AdvertsGameOver, GameOverAdvertEveryThirdOrFourthGameOver) {
  const GameOverCase& c = GetParam();
  ads().reset(c.mode);
  start(false);
  m().rand = 3;
  // Sets the same inputs before each call, so the calls differ only in the count that Gameover
  // itself keeps.
  const auto gameover = [&] {
    m().plays2 = false;
    m().working = c.working;
    m().Gameover();
  };
  gameover();
  gameover();
  EXPECT_EQ(m().plays, 2);
  EXPECT_FALSE(ads().showing());
  gameover();
  EXPECT_EQ(ads().showing().has_value(), c.shown);
  EXPECT_EQ(events(), c.shown ? 1u : 0u);
  if (c.working) {
    EXPECT_EQ(m().plays, 3) << "the automatic restart mode keeps counting";
    EXPECT_EQ(m().rand, 3);
  } else {
    // A new limit of 3 or 4 is drawn when the count starts over, so both values are accepted.
    EXPECT_EQ(m().plays, 0) << "the count starts over, advert or not";
    EXPECT_TRUE(m().rand == 3 || m().rand == 4);
  }
  EXPECT_FALSE(ads().has_listener(&m())) << "the game-over advert registers no listener";
}
INSTANTIATE_TEST_SUITE_P(Cases, AdvertsGameOver,
                         ::testing::Values(GameOverCase{"ready", sdk::AdsMode::Ready, false, true},
                                           GameOverCase{"none ready", sdk::AdsMode::Never, false, false},
                                           GameOverCase{"automatic restart", sdk::AdsMode::Ready, true,
                                                        false}));

TEST_F(Adverts, BannerShowsOnceItsPlacementIsReady) {
  // In this mode readiness follows the advert clock, which only advance() moves here. The first
  // second of game time therefore leaves the banner hidden, and the 0.55 s after advance() gives
  // the waiting routine time to try again.
  ads().reset(sdk::AdsMode::Timed);
  start(false);
  skimlark::LogCapture log;
  skimlark::Object& o = world->scene.create_object("banner");
  o.add_component<game::Bannerad>();
  EXPECT_EQ(log.texts(), std::vector<std::string>{"trying..."});
  world->seconds(1.0);
  EXPECT_FALSE(ads().view().banner_visible);
  ads().advance(sdk::Advertising::kReadyDelay);
  world->seconds(0.55);
  EXPECT_TRUE(ads().view().banner_visible);
  EXPECT_EQ(ads().view().banner_placement, "BannerAd");
  EXPECT_EQ(ads().calls().front().game_id, services.config.ad_game_id);
  const auto tries = log.texts().size();
  // Each further try would add a log line, so an unchanged count over two seconds shows that the
  // routine has stopped.
  world->seconds(2.0);
  EXPECT_EQ(log.texts().size(), tries) << "the routine ends once the banner is up";
}

}  // namespace
