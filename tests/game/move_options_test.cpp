/*
 * Tests the settings side of the game: the sound switch, the rating prompt, the links and the
 * options screen. A call to start brings up a world on the fixture's platform, services and store,
 * and repeated calls stand for later launches, so what carries over does so through the store.
 * Language and stored values that start-up needs are therefore set before start, whereas the link
 * settings can change while a world is running.
 */
#include <gtest/gtest.h>

#include "tests/game/meta_fixture.h"

namespace {

using game_test::MetaTest;

class Options : public MetaTest {};

// The parameters are the system language and the captions on and off, named after their wording
// and not after the switch: while sound is on, the button offers to turn it off.
class OptionsMuteCaption
    : public Options,
      public ::testing::WithParamInterface<std::tuple<const char*, const char*, const char*>> {};

TEST_P(OptionsMuteCaption, MuteFlipsTheSwitchAndItsCaptionInTheInterfaceLanguage) {
  const auto& [language, on, off] = GetParam();
  platform.system_language = language;
  game::move& m = *start(false).ball;
  EXPECT_EQ(world->text("mutebuttontext"), off);
  m.Mute();
  EXPECT_EQ(m.soundon, 0);
  EXPECT_EQ(store.get_int("soundon", -1), 0);
  EXPECT_EQ(world->text("mutebuttontext"), on) << "the caption names what the next press does";

  // A second launch on the same store; m still refers to the earlier world's ball, so the checks
  // below go through world.
  start(false);
  EXPECT_EQ(world->ball->soundon, 0) << "the switch survives a restart";
  EXPECT_EQ(world->text("mutebuttontext"), on);
  world->ball->Mute();
  EXPECT_EQ(world->ball->soundon, 1);
  EXPECT_EQ(world->text("mutebuttontext"), off);
}
INSTANTIATE_TEST_SUITE_P(Cases, OptionsMuteCaption,
                         ::testing::Values(std::tuple<const char*, const char*, const char*>{"English",
                                                                                             "Sounds on.",
                                                                                             "Sounds off."},
                                           std::tuple<const char*, const char*, const char*>{
                                               "German", "Klingt an.", "Klingt aus."}));

class OptionsSoundSwitch : public Options, public ::testing::WithParamInterface<int> {};

TEST_P(OptionsSoundSwitch, SoundsPlayOnlyWhenTheSwitchIsExactlyOne) {
  const int soundon = GetParam();
  store.set_int("soundon", soundon);
  game::move& m = *start(false).ball;
  // The coin sound of a claim shows whether the switch lets sounds through; 2 stands for a stored
  // value that is neither on nor off.
  m.daliyreward = 20;
  m.Claim();
  EXPECT_EQ(world->sound("coinholder").plays_requested, soundon == 1 ? 1 : 0);
  if (soundon == 2) {
    m.Mute();
    EXPECT_EQ(m.soundon, 2) << "an unknown value makes the switch do nothing";
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, OptionsSoundSwitch, ::testing::Values(1, 0, 2));

TEST_F(Options, TheRatingPromptFirstShowsAtTheFifthStartUp) {
  // Marks the instructions as seen; on a first run they would take the start screen's place and
  // the checks for it would fail.
  store.set_int("playedbefore", 1);
  for (int startup = 1; startup <= 4; ++startup) {
    start(false);
    EXPECT_FALSE(world->shown("ratescreen")) << startup;
    EXPECT_TRUE(world->shown("Startscreen"));
  }
  start(false);
  EXPECT_TRUE(world->shown("ratescreen"));
  EXPECT_FALSE(world->shown("Startscreen"));
  EXPECT_EQ(store.get_int("numberoftimesplayed", -1), 0);
  const int threshold = store.get_int("ratenumber", -1);
  EXPECT_GE(threshold, 5);
  EXPECT_LE(threshold, 10);
  world->ball->Ratescreenexit();
  EXPECT_FALSE(world->shown("ratescreen"));
  EXPECT_TRUE(world->shown("Startscreen"));

  // The count restarted at 0, so with a threshold of 7, say, six launches stay quiet and the
  // seventh prompts.
  for (int startup = 1; startup < threshold; ++startup) EXPECT_FALSE(start(false).shown("ratescreen"));
  EXPECT_TRUE(start(false).shown("ratescreen")) << "again after the new threshold";

  world->ball->Ratescreenrate();
  EXPECT_EQ(store.get_int("rateshow", -1), 1);
  EXPECT_EQ(platform.opened_links(), std::vector<std::string>{"market://details?id=com.Orrinvale.Skimlark"});
  // Twelve launches pass the highest possible threshold, 10, so the silence comes from rateshow
  // and not from a low count.
  for (int startup = 0; startup < 12; ++startup) EXPECT_FALSE(start(false).shown("ratescreen"));
}

TEST_F(Options, LinksComeFromTheSettings) {
  game::move& m = *start(false).ball;
  skimlark::LogCapture log;
  m.Youtube();
  EXPECT_TRUE(platform.opened_links().empty()) << "no channel address is set";
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].type, skimlark::LogType::Warning);

  services.config.video_channel = "https://video.example/@makers";
  services.config.store_link = "market://details?id=other";
  // The same world reads the links at the moment of the press, so the new settings apply without a
  // restart.
  m.Youtube();
  m.Rate();
  EXPECT_EQ(platform.opened_links(),
            (std::vector<std::string>{"https://video.example/@makers", "market://details?id=other"}));
}

TEST_F(Options, OptionsScreenOpensAndBackCloses) {
  game::move& m = *start(false).ball;
  store.set_int("playedbefore", 1);
  m.Options();
  EXPECT_TRUE(world->shown("optionsscreen"));
  EXPECT_FALSE(world->shown("Startscreen"));
  m.Back();
  EXPECT_FALSE(world->shown("optionsscreen"));
  EXPECT_TRUE(world->shown("Startscreen"));
}

}  // namespace
