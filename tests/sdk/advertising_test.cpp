/*
 * Tests the simulated ads service by driving it from a script and reading back what a listener
 * heard. Calls such as show() and end_show() change the state at once but only queue their
 * notices; deliver() hands the queue to the registered listeners, so a test must call it before
 * comparing the listener's lines. After initialise(), placements are usable at once in Ready mode,
 * after advance() has covered a delay in Timed mode, and not at all in Never mode. The call record
 * and the view() snapshot let tests check state without listening.
 */
#include "sdk/advertising.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using sdk::AdsMode;
using sdk::Advertising;
using sdk::ShowResult;

// Records every notification as one line, and can act on a finish.
class RecordingListener : public sdk::AdvertisingListener {
 public:
  // One line per notice, oldest first, so comparing the whole vector checks order as well as
  // content.
  std::vector<std::string> seen;
  std::function<void()> on_finished;

  void OnAdReady(std::string_view placementId) override {
    seen.push_back("ready " + std::string(placementId));
  }
  void OnAdError(std::string_view message) override { seen.push_back("error " + std::string(message)); }
  void OnAdStarted(std::string_view placementId) override {
    seen.push_back("started " + std::string(placementId));
  }
  void OnAdFinished(std::string_view placementId, ShowResult result) override {
    // The line is stored before the callback runs, so the finish is on record whatever the
    // callback then does to listeners or shows.
    seen.push_back("finished " + std::string(placementId) + " " + std::string(sdk::show_result_name(result)));
    // Calling an empty std::function throws, and tests that only record leave it empty.
    if (on_finished) on_finished();
  }
};

TEST(Advertising, ShowEndsWithEachResultAndPlacementsAreReadyAgain) {
  for (ShowResult result : {ShowResult::Finished, ShowResult::Skipped, ShowResult::Failed}) {
    SCOPED_TRACE(std::string(sdk::show_result_name(result)));
    Advertising ads(AdsMode::Ready);
    RecordingListener listener;
    EXPECT_FALSE(ads.is_ready("rewardedVideo")) << "not ready before initialisation";
    ads.initialise("1234567");
    ads.add_listener(&listener);
    ASSERT_TRUE(ads.is_ready("rewardedVideo"));

    ads.show("rewardedVideo");
    EXPECT_FALSE(ads.is_ready("rewardedVideo")) << "a show on screen makes nothing ready";
    EXPECT_FALSE(ads.is_ready());
    EXPECT_EQ(ads.showing(), "rewardedVideo");
    EXPECT_TRUE(ads.end_show(result));
    EXPECT_FALSE(ads.end_show(result)) << "nothing on show any more";
    // No time passes here: in Ready mode the placement is usable again as soon as the show has
    // ended.
    EXPECT_TRUE(ads.is_ready("rewardedVideo"));
    EXPECT_TRUE(listener.seen.empty()) << "nothing reaches a listener before deliver()";

    ads.deliver();
    // The "ready video" line comes only after the show: nothing mentions that placement, the
    // default one, before the is_ready() call without an argument, which is made while the show is
    // up.
    EXPECT_EQ(listener.seen, (std::vector<std::string>{
                                 "ready rewardedVideo",
                                 "started rewardedVideo",
                                 "finished rewardedVideo " + std::string(sdk::show_result_name(result)),
                                 "ready rewardedVideo",
                                 "ready video",
                             }));
    EXPECT_EQ(ads.queued(), 0u);
  }
}

TEST(Advertising, NeverModeKeepsEveryPlacementUnreadyAndAShowFails) {
  Advertising ads(AdsMode::Never);
  RecordingListener listener;
  ads.initialise("1234567");
  ads.add_listener(&listener);
  EXPECT_FALSE(ads.is_ready());
  EXPECT_FALSE(ads.is_ready("rewardedVideo"));
  // Without a name, show() means the placement "video". The refused show still produces a finish,
  // with the failed result, after the error, so code waiting for OnAdFinished gets its answer.
  ads.show();
  EXPECT_FALSE(ads.showing());
  ads.deliver();
  EXPECT_EQ(listener.seen,
            (std::vector<std::string>{"error Placement 'video' is not ready.", "finished video failed"}));
}

TEST(Advertising, SameListenerTwiceKeepsOneRegistration) {
  Advertising ads;
  RecordingListener listener;
  ads.initialise("g");
  ads.add_listener(&listener);
  ads.add_listener(&listener);
  ads.show();
  ads.end_show(ShowResult::Finished);
  ads.deliver();
  // If the second registration counted, each line would appear twice, giving six instead of three.
  EXPECT_EQ(listener.seen,
            (std::vector<std::string>{"started video", "finished video finished", "ready video"}));

  ads.remove_listener(&listener);
  EXPECT_FALSE(ads.has_listener(&listener));
  ads.show();
  ads.deliver();
  EXPECT_EQ(listener.seen.size(), 3u) << "a removed listener hears nothing";
}

TEST(Advertising, ListenerRemovedDuringDeliveryHearsNothingMore) {
  Advertising ads;
  RecordingListener first, second;
  ads.initialise("g");
  ads.add_listener(&first);
  ads.add_listener(&second);
  // The first listener unregisters both on the finish: the second must not be called for it.
  first.on_finished = [&] {
    // Both removals happen inside deliver(), so the listener list has to stand being changed
    // during delivery, even by the listener being called.
    ads.remove_listener(&first);
    ads.remove_listener(&second);
  };
  ads.show("rewardedVideo");
  ads.end_show(ShowResult::Finished);
  ads.deliver();
  EXPECT_EQ(first.seen,
            (std::vector<std::string>{"started rewardedVideo", "finished rewardedVideo finished"}));
  // The second listener did get the start, so a notice goes to both listeners before the next one
  // is taken. Had the first listener received the whole queue first, this would be empty.
  EXPECT_EQ(second.seen, (std::vector<std::string>{"started rewardedVideo"}));
}

TEST(Advertising, NoticesPostedDuringDeliveryWaitForTheNextOne) {
  Advertising ads;
  RecordingListener listener;
  ads.initialise("g");
  ads.add_listener(&listener);
  // The finish starts the next show at once: its notice comes with the next delivery.
  listener.on_finished = [&] {
    listener.on_finished = nullptr;
    ads.show("rewardedVideo");
  };
  ads.show();
  ads.end_show(ShowResult::Finished);
  ads.deliver();
  EXPECT_EQ(listener.seen,
            (std::vector<std::string>{"started video", "finished video finished", "ready video"}));
  // The one notice left is the start posted by the callback. The "ready video" line was already
  // queued when delivery began, so it still went out after the callback.
  EXPECT_EQ(ads.queued(), 1u);
  ads.deliver();
  EXPECT_EQ(listener.seen.back(), "started rewardedVideo");
  EXPECT_EQ(ads.queued(), 0u);
  ads.deliver();
  EXPECT_EQ(listener.seen.size(), 4u) << "nothing is handed out twice";
}

TEST(Advertising, TimedModeReadiesAfterADelayAndAShowEndsByItselfOrBySkip) {
  Advertising ads(AdsMode::Timed);
  RecordingListener listener;
  ads.initialise("g");
  ads.add_listener(&listener);
  ads.banner().set_position(sdk::BannerPosition::BottomCenter);
  ads.banner().show("BannerAd");
  EXPECT_FALSE(ads.is_ready("rewardedVideo"));
  EXPECT_FALSE(ads.view().banner_visible) << "the banner waits for its placement";

  ads.advance(Advertising::kReadyDelay);
  EXPECT_TRUE(ads.is_ready("rewardedVideo"));
  EXPECT_TRUE(ads.view().banner_visible);

  ads.show("rewardedVideo");
  ads.advance(Advertising::kShowSeconds / 2);
  EXPECT_TRUE(ads.view().showing);
  EXPECT_FLOAT_EQ(ads.view().elapsed, Advertising::kShowSeconds / 2);
  // The two halves add up to kShowSeconds, so reaching the length is enough to end the video.
  ads.advance(Advertising::kShowSeconds / 2);
  EXPECT_FALSE(ads.view().showing) << "a video ends by itself after its length";
  EXPECT_FALSE(ads.is_ready("rewardedVideo")) << "the next video needs the delay again";
  EXPECT_TRUE(ads.view().banner_visible) << "the banner stays once shown";

  ads.advance(Advertising::kReadyDelay);
  ads.deliver();
  // Drops the lines of the first show so that the comparison below sees the skipped one alone.
  listener.seen.clear();
  ads.show("rewardedVideo");
  EXPECT_TRUE(ads.skip());
  ads.deliver();
  // No ready line follows the skip, unlike in Ready mode, because the delay has to pass again
  // first.
  EXPECT_EQ(listener.seen,
            (std::vector<std::string>{"started rewardedVideo", "finished rewardedVideo skipped"}));
}

TEST(Advertising, RecordsInitialiseShowAndBannerCalls) {
  Advertising ads;
  ads.initialise("1234567");
  ads.initialise("1234567", true);
  // Leaves no entry in the record below; neither do set_position() and end_show().
  ads.is_ready("BannerAd");
  ads.banner().set_position(sdk::BannerPosition::BottomCenter);
  ads.banner().show("BannerAd");
  ads.show();
  ads.end_show(ShowResult::Finished);
  ads.show("rewardedVideo");
  // The order of keys counts too, since ordered_json keeps it. A show without a name is recorded
  // with a null placement, not with the default "video".
  EXPECT_EQ(ads.calls_json(), nlohmann::ordered_json::parse(R"([
    {"call": "initialise", "placement": null, "game_id": "1234567", "test_mode": false},
    {"call": "initialise", "placement": null, "game_id": "1234567", "test_mode": true},
    {"call": "banner", "placement": "BannerAd"},
    {"call": "show", "placement": null},
    {"call": "show", "placement": "rewardedVideo"}
  ])"));
  EXPECT_TRUE(ads.view().banner_visible);
  EXPECT_EQ(ads.view().banner_position, sdk::BannerPosition::BottomCenter);

  ads.reset(AdsMode::Never);
  EXPECT_TRUE(ads.calls().empty());
  EXPECT_FALSE(ads.is_initialised());
  EXPECT_FALSE(ads.view().banner_visible);
}

TEST(Advertising, ParsesResultsAndModes) {
  EXPECT_EQ(sdk::parse_show_result("skipped"), ShowResult::Skipped);
  // Matching is case-sensitive: show_result_name() writes the lower-case form, and the capitalised
  // one yields no value.
  EXPECT_EQ(sdk::parse_show_result("Finished"), std::nullopt);
  EXPECT_EQ(sdk::parse_ads_mode("never"), AdsMode::Never);
  EXPECT_EQ(sdk::parse_ads_mode("timed"), std::nullopt) << "the window's mode is not a command-line choice";
}

}  // namespace
