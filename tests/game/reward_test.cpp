/*
 * Runs the daily reward through a series of game starts at chosen clock times and checks what each
 * start offers and saves. The settings store outlives the worlds, so "PlayDate", "daynum" and
 * "firstreward" carry the streak from one start to the next. An offer is made and its counters are
 * saved at start-up, while coins and tokens are added only by Claim.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/meta_fixture.h"

namespace {

using game_test::MetaTest;
using skimlark::LocalDateTime;

constexpr std::int64_t kHour = 3600;

class DailyReward : public MetaTest {
 protected:
  struct Offer {
    int coins;
    int tokens;
    bool screen;
    friend bool operator==(const Offer&, const Offer&) = default;
  };
  /// Starts the game `hours` after the first start-up, lets the offer appear, and returns it.
  Offer start_at(std::int64_t hours) {
    // Hours count from first_start and not from the previous call: start_at(24) after start_at(5)
    // is 19 hours later. Negative values set the clock back.
    now = first_start.plus_seconds(hours * kHour);
    game_test::GameWorld& w = start();
    w.seconds(2.1);
    return {w.ball->daliyreward, w.ball->daliyrewardt, w.shown("dailyrewardscreen")};
  }
  const LocalDateTime first_start{2026, 3, 1, 10, 0, 0};
};

// Coins double from 20 to 640 and then give way to one life token a day. "daynum" is 2 after the
// first start, and the seven streak offers bring it to 9.
TEST_F(DailyReward, FirstStartThenTheStreakOverConsecutiveDays) {
  EXPECT_EQ(start_at(0), (Offer{20, 0, true}));
  EXPECT_EQ(store.get_int("firstreward", -1), 1);
  EXPECT_EQ(store.get_int("daynum", -1), 2);
  EXPECT_EQ(store.get_string("PlayDate"), "2026-03-01T10:00:00");
  EXPECT_EQ(world->text("reward"), "20 Coins");

  EXPECT_EQ(start_at(5), (Offer{0, 0, false})) << "the same day offers nothing";

  // 30 hours after the first, then every 24 hours after the previous offer.
  const Offer streak[] = {{40, 0, true},  {80, 0, true}, {160, 0, true}, {320, 0, true},
                          {640, 0, true}, {0, 1, true},  {0, 1, true}};
  // Starting at 30 instead of 24 shows that the next day is measured from the last offer: the
  // following one comes at 54, not at 48.
  std::int64_t hours = 30;
  for (const Offer& expected : streak) {
    SCOPED_TRACE(hours);
    EXPECT_EQ(start_at(hours), expected);
    EXPECT_EQ(store.get_string("PlayDate"), first_start.plus_seconds(hours * kHour).to_string())
        << "the reference moves to the offer";
    hours += 24;
  }
  EXPECT_EQ(store.get_int("daynum", -1), 9);
  EXPECT_EQ(world->text("totallife"), "1 Life Tokens") << "a token offer is shown on the token label";
  // Two token offers were made but only the last is claimed, so the total is 1: an offer left
  // unclaimed is gone at the next start.
  world->ball->Claim();
  EXPECT_EQ(world->ball->totaltokens, 1);
  EXPECT_EQ(world->text("totallife"), "Life Tokens 1");
  EXPECT_EQ(store.get_int("totaltokens", -1), 1);
}

// A gap of 48 hours breaks the streak. It leaves "daynum" at 1, where a first launch leaves 2,
// which is why 20 is paid at 72 and again at 96 before 40 follows at 120.
TEST_F(DailyReward, ABrokenStreakStartsOverAtTwenty) {
  start_at(0);
  EXPECT_EQ(start_at(24), (Offer{40, 0, true}));
  EXPECT_EQ(start_at(24 + 48), (Offer{20, 0, true}));
  EXPECT_EQ(store.get_int("daynum", -1), 1);
  EXPECT_EQ(start_at(24 + 48 + 24), (Offer{20, 0, true})) << "the counter's first day pays 20 again";
  EXPECT_EQ(start_at(24 + 48 + 48), (Offer{40, 0, true}));
}

TEST_F(DailyReward, AClockSetBackLessThanADayOffersNothingUntilADayPastTheReference) {
  start_at(0);
  EXPECT_EQ(start_at(-23), (Offer{0, 0, false}));
  EXPECT_EQ(start_at(-5), (Offer{0, 0, false}));
  EXPECT_EQ(start_at(23), (Offer{0, 0, false}));
  EXPECT_EQ(store.get_string("PlayDate"), "2026-03-01T10:00:00");
  // Exactly 24 hours past the reference is enough; 23 was not.
  EXPECT_EQ(start_at(24), (Offer{40, 0, true}));
}

// Winding the clock back by days must not bring the reward sooner: the saved date stays, and
// nothing is offered until the clock is a day past it again.
class DailyRewardClockSetBack : public DailyReward, public ::testing::WithParamInterface<std::int64_t> {};

TEST_P(DailyRewardClockSetBack, AClockSetBackDaysOffersNothingUntilADayPastTheReference) {
  const std::int64_t back_days = GetParam();
  start_at(0);
  start_at(24);
  ASSERT_EQ(store.get_int("daynum", -1), 3);
  const std::string reference = store.get_string("PlayDate");
  // The reference lies at hour 24. With back_days 3 this gives -48, and the loop tries -48, -24,
  // 0, 23 and 47: days before the reference, an hour before it, and an hour short of a full day
  // after it.
  const std::int64_t back = 24 - back_days * 24;
  for (std::int64_t hours : {back, back + 24, back + 48, back + 24 * back_days - 1, std::int64_t{47}}) {
    SCOPED_TRACE(hours);
    EXPECT_EQ(start_at(hours), (Offer{0, 0, false}));
    EXPECT_EQ(store.get_string("PlayDate"), reference);
    EXPECT_EQ(store.get_int("daynum", -1), 3);
  }
  EXPECT_EQ(start_at(48), (Offer{80, 0, true})) << "a day past the reference continues the streak";
}
INSTANTIATE_TEST_SUITE_P(Cases, DailyRewardClockSetBack, ::testing::Values(2, 3, 10));

// The pace follows the size of the offer and is set when the offer is made, as nothing is claimed
// here. The 40 of the next day brings the other set of speeds.
TEST_F(DailyReward, ExactlyTwentyCoinsSetTheBeginnerPace) {
  start_at(0);
  EXPECT_EQ(world->ball->speed, 2);
  EXPECT_FLOAT_EQ(world->ball->gamespeed, 3.0f);
  EXPECT_FLOAT_EQ(world->ball->Peacespeed, 240.0f);
  start_at(24);
  EXPECT_EQ(world->ball->daliyreward, 40);
  EXPECT_EQ(world->ball->speed, 3);
  EXPECT_FLOAT_EQ(world->ball->gamespeed, 2.0f);
  EXPECT_FLOAT_EQ(world->ball->Peacespeed, 120.0f);
}

TEST_F(DailyReward, ClaimAddsTheOfferOnceAndClosesTheScreen) {
  start_at(0);
  // Set after the start, so that the sum of 5 and the offered 20 can be told from the offer alone.
  world->ball->totalcoins = 5;
  world->ball->Claim();
  EXPECT_EQ(world->ball->totalcoins, 25);
  EXPECT_EQ(store.get_int("totalcoins", -1), 25);
  EXPECT_EQ(world->text("totalcoin"), "Coins 25");
  EXPECT_FALSE(world->shown("dailyrewardscreen"));
  EXPECT_FALSE(world->ball->getcoins);
  EXPECT_EQ(world->sound("coinholder").plays_requested, 1);
}

class DailyRewardUnreadableDate : public DailyReward, public ::testing::WithParamInterface<const char*> {};

TEST_P(DailyRewardUnreadableDate, AnUnreadableDateIsReplacedAndTheStreakResumesNextDay) {
  const char* stored = GetParam();
  // These settings describe a returning player on day 3, so the date is the only thing wrong. Once
  // it has been replaced by the current time, the start 24 hours later pays the 80 of day 3 and
  // moves the counter to 4.
  store.set_int("firstreward", 1);
  store.set_int("daynum", 3);
  store.set_string("PlayDate", stored);
  // The capture must exist before start_at, because the warning is logged during that start.
  skimlark::LogCapture log;
  EXPECT_EQ(start_at(0), (Offer{0, 0, false})) << "nothing at the start that finds it";
  const auto& lines = log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const skimlark::LogLine& l) {
    return l.type == skimlark::LogType::Warning && l.text.find("cannot be read") != std::string::npos;
  }));
  EXPECT_EQ(store.get_string("PlayDate"), "2026-03-01T10:00:00");
  EXPECT_EQ(start_at(24), (Offer{80, 0, true})) << "the next day continues the streak";
  EXPECT_EQ(store.get_int("daynum", -1), 4);
}
INSTANTIATE_TEST_SUITE_P(Cases, DailyRewardUnreadableDate,
                         ::testing::Values("01/03/2026 10:00:00", "3/1/2026 10:00:00 AM", ""));

TEST_F(DailyReward, TheDeveloperResetStartsOverWithTheFirstReward) {
  start_at(0);
  start_at(24);
  reward->Fix();
  EXPECT_EQ(store.get_int("daynum", -1), 0);
  EXPECT_EQ(store.get_int("firstreward", -1), 0);
  EXPECT_EQ(store.get_string("PlayDate"), "2026-03-02T10:00:00") << "the reset leaves the date alone";
  // Only an hour has passed since the saved date, which would normally offer nothing. The cleared
  // "firstreward" takes precedence and the date moves to hour 25, so the next offer is due at 49.
  EXPECT_EQ(start_at(25), (Offer{20, 0, true})) << "the same day, as after a first launch";
  EXPECT_EQ(store.get_string("PlayDate"), "2026-03-02T11:00:00");
  EXPECT_EQ(store.get_int("firstreward", -1), 1);
  EXPECT_EQ(store.get_int("daynum", -1), 2);
  EXPECT_EQ(start_at(49), (Offer{40, 0, true}));
}

// Without test mode, hour 1 would offer nothing and hour 30 would offer 40.
TEST_F(DailyReward, TestModeOffersTwentyAtEveryStartAndKeepsTheCounters) {
  for (std::int64_t hours : {0, 1, 30}) {
    SCOPED_TRACE(hours);
    now = first_start.plus_seconds(hours * kHour);
    // The world is assembled by hand because player and testmode have to be set before the
    // component is attached and starts. The new world is created before player is assigned, so
    // that the pointer refers to this world's ball.
    auto r = std::make_unique<game::Reward>();
    world = std::make_unique<game_test::GameWorld>(store);
    r->player = world->ball_object;
    r->testmode = true;
    world->scene.create_object("Reward").attach(std::move(r));
    world->seconds(2.1);
    EXPECT_EQ(world->ball->daliyreward, 20);
    EXPECT_EQ(store.get_int("firstreward", -1), 0);
    EXPECT_FALSE(store.has_key("daynum"));
  }
}

}  // namespace
