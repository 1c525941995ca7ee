// Answers to presses the rules leave silent, in the shipped scene: the store's balance, a
// refused purchase told by a shake and a notice, and video offers greyed out while no video is
// ready. The rules' own state (the controller's fields, the settings) is left as it was.

#include <gtest/gtest.h>

#include <string>

#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/store_feedback.h"
#include "sdk/advertising.h"
#include "tests/app/game_play.h"

namespace {

using app_test::GamePlay;
using app_test::Json;

// Plays the shipped scene through script lines and reads the outcome from JSON dumps and, for
// shaking and greying, straight from the Button components. Each press here is a press, a release
// and one frame, so that the game has stepped once before anything is checked. Tests first press
// the instructions' OK button, then open the screen they need, and compare the dump's fields and
// settings around a press to show that an unanswered one changes neither. The last test leaves the
// game out and builds a small scene of its own.
void press(GamePlay& play, const std::string& path) {
  play.line("press " + path);
  play.line("release");
  play.line("frames 1");
}

// `path` must name an object that has a Button, as neither lookup is checked for null. The
// reference points into the scene of `play` and must not outlive it.
const skimlark::Button& button(GamePlay& play, const std::string& path) {
  return *play.scene().find_by_path(path)->get_component<skimlark::Button>();
}

TEST(StoreFeedback, ARefusedPurchaseShakesItsButtonAndTellsWhyForASecond) {
  GamePlay play;  // a first launch: no coins
  play.line("frames 2");
  press(play, "Canvas/howtoplay/How to play OK");
  press(play, "Canvas/Startscreen/Store button");
  Json d = play.dump();
  EXPECT_EQ((*GamePlay::object(d, "Canvas/store/Balance"))["text"],
            (*GamePlay::object(d, "Canvas/Startscreen/totalcoin"))["text"]);
  EXPECT_EQ((*GamePlay::object(d, "Canvas/store/Balance"))["text"], "Coins 0");
  // The notice has to be hidden before the first refusal, or finding it shown later would say
  // nothing about the press.
  EXPECT_FALSE(GamePlay::shown(d, "Canvas/store/Not enough coins"));

  // Taken once, before the loop, so a change made by any of the three presses also shows up in the
  // checks after it.
  const Json before = play.dump();
  for (const char* refused :
       {"Canvas/store/Yellow button", "Canvas/store/Life token button", "Canvas/store/Multiplierbutton"}) {
    press(play, refused);
    d = play.dump();
    EXPECT_TRUE(GamePlay::shown(d, "Canvas/store/Not enough coins")) << refused;
    EXPECT_EQ((*GamePlay::object(d, "Canvas/store/Not enough coins"))["text"], "Not enough coins");
    // The notice can still be up from the previous press, since only one frame passes between
    // them, so the shake is what ties the answer to this button. An end later than the current
    // real time means it is still shaking.
    EXPECT_GT(button(play, refused).shake_end(), play.scene().time().real) << refused;
    EXPECT_EQ(d["fields"], before["fields"]) << refused;
    EXPECT_EQ(d["settings"], before["settings"]) << refused;
    EXPECT_TRUE(GamePlay::shown(d, "Canvas/store")) << refused;
  }
  // Slightly more than the second the notice lasts, counted from the last refused press.
  play.line("wait 1.05");
  EXPECT_FALSE(GamePlay::shown(play.dump(), "Canvas/store/Not enough coins"));

  // A press the store answers (the free default colour) closes it, with neither.
  press(play, "Canvas/store/Default button");
  EXPECT_LE(button(play, "Canvas/store/Default button").shake_end(), play.scene().time().real);
  // The press above closed the store, so it is opened again to check for a left-over notice with
  // its own screen up.
  press(play, "Canvas/Startscreen/Store button");
  d = play.dump();
  EXPECT_FALSE(GamePlay::shown(d, "Canvas/store/Not enough coins"));
  EXPECT_LE(button(play, "Canvas/store/Default button").shake_end(), play.scene().time().real);
}

TEST(StoreFeedback, TheNoticeIsInThePlayersLanguage) {
  GamePlay play("2026-01-05T10:00:00", {}, app::AdsMode::Ready, "Portuguese");
  play.line("frames 2");
  press(play, "Canvas/howtoplay/How to play OK");
  press(play, "Canvas/Startscreen/Store button");
  press(play, "Canvas/store/Pink button");
  const Json d = play.dump();
  EXPECT_EQ((*GamePlay::object(d, "Canvas/store/Not enough coins"))["text"], "Moedas insuficientes");
  // The colon is not in the English "Coins 0", so the whole text has to come from the translation
  // and not just the word.
  EXPECT_EQ((*GamePlay::object(d, "Canvas/store/Balance"))["text"], "Moedas: 0");
}

TEST(VideoOffer, IsGreyedOutWhileNoVideoIsReadyAndItsPressStillDoesNothing) {
  const char* const offers[] = {"Canvas/Startscreen/Extra coins button", "Canvas/endscreen/videolifebutton",
                                "Canvas/dailyrewardscreen/Double button"};
  for (const app::AdsMode ads : {app::AdsMode::Ready, app::AdsMode::Never}) {
    GamePlay play("2026-01-05T10:00:00", {}, ads);
    play.line("frames 2");
    press(play, "Canvas/howtoplay/How to play OK");
    for (const char* offer : offers) {
      const std::string path = offer;
      // Cuts the path at its last slash: "Canvas/endscreen/videolifebutton" gives
      // "Canvas/endscreen". The offers sit on different screens, which play would not have opened
      // by now.
      play.line("activate " + path.substr(0, path.rfind('/')));  // its screen
      play.line("activate " + path);
      play.line("frames 1");
      // Checks both directions: greyed with no video, and not greyed when one is ready.
      EXPECT_EQ(button(play, offer).dimmed, ads == app::AdsMode::Never) << offer;
    }
    // Only without a video must the press do nothing, so the Ready round ends here.
    if (ads != app::AdsMode::Never) continue;
    const Json before = play.dump();
    press(play, "Canvas/Startscreen/Extra coins button");
    const Json after = play.dump();
    EXPECT_EQ(after["fields"], before["fields"]);
    EXPECT_EQ(after["ads"], before["ads"]);
  }
}

TEST(VideoOffer, ACopyGreysItsOwnButton) {
  skimlark::Scene scene;
  sdk::Advertising ads;  // not initialised yet: no video would show
  scene.provide(ads);
  skimlark::Object& offer = scene.create_object("offer");
  auto& original = offer.add_component<skimlark::Button>();
  offer.add_component<game::VideoOffer>();
  scene.step(0.1f);
  scene.step(0.1f);
  // The original must be grey before it is copied; otherwise finding it ungreyed at the end would
  // not show that anything had changed.
  ASSERT_TRUE(original.dimmed);

  skimlark::Object& copy = scene.instantiate(offer, {}, {});
  ads.initialise("g");
  scene.step(0.1f);
  scene.step(0.1f);
  EXPECT_FALSE(original.dimmed);
  // Each offer has to work on the button of its own object. A copy still tied to the original's
  // button would never update this one.
  EXPECT_FALSE(copy.get_component<skimlark::Button>()->dimmed);
}

}  // namespace
