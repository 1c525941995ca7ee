// Adverts: SDK start-up, the game-over advert, the rewarded-video requests and their results.

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "game/analytics.h"
#include "game/config.h"
#include "game/move.h"
#include "game/saturating.h"
#include "sdk/advertising.h"

namespace game {

namespace {
constexpr std::string_view kRewardedPlacement = "rewardedVideo";
}

// listening_to_ is non-null from a request for a video until a finished one is served, so the
// listener is removed here only if that result is still outstanding.
move::~move() {
  if (listening_to_) listening_to_->remove_listener(this);
}

void move::start_adverts() {
  // A gameId that is already set wins; the configuration fills in only an empty one.
  if (gameId.empty()) gameId = scene().service<GameConfig>().ad_game_id;
  scene().service<sdk::Advertising>().initialise(gameId);
}

void move::gameover_advert() {
  sdk::Advertising& ads = scene().service<sdk::Advertising>();
  // The count starts over whether or not an advert was ready; there is no retry.
  const bool ready = ads.is_ready();
  if (ready) ads.show();
  plays = 0;
  // Gameover compares plays with this new draw, so the next attempt comes after three or four more
  // counted rounds.
  rand = scene().platform().random_range(3, 4);
  if (ready) log_video_ad(scene().service<sdk::Analytics>());
}

// The caller passes the flag that OnAdFinished later reads to choose the payout. With no video
// ready, the method returns before registering or setting anything, so the press has no effect.
void move::request_video(bool move::*flag) {
  sdk::Advertising& ads = scene().service<sdk::Advertising>();
  if (!ads.is_ready(kRewardedPlacement)) return;
  ads.add_listener(this);
  listening_to_ = &ads;
  ads.show(kRewardedPlacement);
  this->*flag = true;
  log_video_ad(scene().service<sdk::Analytics>());
}

void move::Extracoins() { request_video(&move::morecoins); }
void move::Videolife() { request_video(&move::videolife); }
void move::Doubblerewards() { request_video(&move::rewardvideo); }

void move::OnAdReady(std::string_view) {}
void move::OnAdError(std::string_view) {}
void move::OnAdStarted(std::string_view) {}

void move::OnAdFinished(std::string_view, sdk::ShowResult showResult) {
  switch (showResult) {
    case sdk::ShowResult::Failed:
      skimlark::default_logger().warning("The ad did not finish due to an error.");
      return;
    case sdk::ShowResult::Skipped:
      // Only the doubling video pays on a skip: the plain offer, once.
      if (rewardvideo) {
        take_daily_offer();
        rewardvideo = false;
      }
      return;
    case sdk::ShowResult::Finished:
      break;
  }
  if (morecoins) {
    morecoins = false;
    // A balance of 100 becomes 125 and is saved at once, without waiting for the next Gameover.
    totalcoins = saturating_add(totalcoins, 25);
    write(totalcoin, Text::ad_coins, totalcoins);
    write_key("totalcoins", totalcoins);
  } else if (videolife) {
    videolife = false;
    show(mainscreen, true);
    show(endscreen, false);
    play_state(animred, "blank");
    // Startb keeps the score, and on_frame then schedules Startgame one more second later, so play
    // resumes about two seconds after the video.
    call_later("Startb", 1.0f);
  } else if (rewardvideo) {
    // Doubling must come before take_daily_offer, which adds and saves these fields: an offer of
    // 20 coins pays 40, while a token offer of 0 stays 0.
    daliyreward = saturating_mul(daliyreward, 2);
    daliyrewardt = saturating_mul(daliyrewardt, 2);
    take_daily_offer();
    rewardvideo = false;
  } else {
    return;  // nothing was asked for: stay registered
  }
  scene().service<sdk::Advertising>().remove_listener(this);
  // Cleared so that the destructor does not remove the listener a second time.
  listening_to_ = nullptr;
}

}  // namespace game
