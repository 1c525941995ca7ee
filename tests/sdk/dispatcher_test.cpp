/*
 * Tests the component that connects the ads service to a scene. Each scene step lets the
 * dispatcher advance the service, show or hide the video screen and the banner, and deliver queued
 * notices to listeners. The tests therefore call neither advance() nor deliver(), and step the
 * scene before they look at results.
 */
#include "sdk/dispatcher.h"

#include <gtest/gtest.h>

#include "engine/scene.h"
#include "sdk/advertising.h"

namespace {

using sdk::Advertising;
using sdk::ShowResult;

class Finishes : public sdk::AdvertisingListener {
 public:
  std::vector<ShowResult> results;
  void OnAdReady(std::string_view) override {}
  void OnAdError(std::string_view) override {}
  void OnAdStarted(std::string_view) override {}
  void OnAdFinished(std::string_view, ShowResult result) override { results.push_back(result); }
};

// A scene with the dispatcher, its video screen (with a countdown) and the banner.
struct AdScene {
  explicit AdScene(sdk::AdsMode mode) : ads(mode) {
    skimlark::register_engine_components();
    sdk::register_sdk_components();
    scene.provide(ads);
    skimlark::Object& screen = scene.create_object("Advert screen");
    countdown = &scene.create_object("Advert countdown", &screen).add_component<skimlark::Label>();
    // The screen and the banner start inactive, so finding one active later proves that the
    // dispatcher switched it on.
    screen.set_active(false);
    skimlark::Object& banner = scene.create_object("Banner");
    banner.set_active(false);
    auto d = std::make_unique<sdk::AdvertisingDispatcher>();
    // The pointers are filled in before attach() takes over the component; the objects they point
    // to belong to the scene.
    d->screen = &screen;
    d->countdown = countdown;
    d->banner = &banner;
    dispatcher =
        static_cast<sdk::AdvertisingDispatcher*>(&scene.create_object("Adverts").attach(std::move(d)));
    ads.add_listener(&listener);
  }
  // The name must be that of an object made in the constructor, as the lookup result is used
  // unchecked.
  bool shown(const char* name) const { return scene.find_by_path(name)->active_self(); }

  // Declared before the scene, so it is destroyed after it and outlives the dispatcher that uses
  // it.
  Advertising ads;
  skimlark::Scene scene;
  skimlark::Label* countdown = nullptr;
  sdk::AdvertisingDispatcher* dispatcher = nullptr;
  Finishes listener;
};

TEST(AdvertisingDispatcher, ShowsTheVideoAndBannerAndDeliversInsideTheFrame) {
  AdScene s(sdk::AdsMode::Timed);
  s.ads.initialise("g");
  s.ads.banner().show("BannerAd");
  s.scene.step(Advertising::kReadyDelay);
  EXPECT_TRUE(s.shown("Banner"));
  ASSERT_TRUE(s.ads.is_ready("rewardedVideo"));

  s.ads.show("rewardedVideo");
  s.scene.step(1.0f);
  EXPECT_TRUE(s.shown("Advert screen"));
  EXPECT_EQ(s.countdown->text, "3 s");
  s.dispatcher->Skip();  // the screen's skip button
  EXPECT_TRUE(s.listener.results.empty()) << "results wait for the frame loop";
  s.scene.step(1.0f / 60);
  EXPECT_EQ(s.listener.results, std::vector<ShowResult>{ShowResult::Skipped});
  EXPECT_FALSE(s.shown("Advert screen"));
  EXPECT_TRUE(s.shown("Banner"));

  s.scene.step(Advertising::kReadyDelay);
  s.ads.show("rewardedVideo");
  // Five one-second frames outlast the video, and exactly one more result may arrive.
  for (int i = 0; i < 5; ++i) s.scene.step(1.0f);
  EXPECT_EQ(s.listener.results, (std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Finished}))
      << "a video nobody skips ends by itself";
}

TEST(AdvertisingDispatcher, HeadlessShowsWaitForTheirEnd) {
  AdScene s(sdk::AdsMode::Ready);
  s.ads.initialise("g");
  s.ads.show();
  // 600 frames of 1/60 s make 10 s, twice the time in which the Timed video above ended by itself,
  // yet this one stays up.
  for (int i = 0; i < 600; ++i) s.scene.step(1.0f / 60);
  EXPECT_TRUE(s.shown("Advert screen"));
  EXPECT_EQ(s.countdown->text, "") << "no countdown when the script ends the video";
  EXPECT_TRUE(s.listener.results.empty());
  s.ads.end_show(ShowResult::Failed);
  s.scene.step(1.0f / 60);
  EXPECT_EQ(s.listener.results, std::vector<ShowResult>{ShowResult::Failed});
}

}  // namespace
