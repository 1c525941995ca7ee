// The game scene's own texts (titles, captions, hints) are shown in the player's language, the
// one the controller writes its texts in, chosen from the same system language.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brambleworks/scene/localizers.h"
#include "engine/scene.h"
#include "tests/app/game_play.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using app_test::GamePlay;
using app_test::Json;

// Every screen shown at once, after start-up, so that every localized label has its text.
Json every_screen(GamePlay& play) {
  play.line("frames 2");
  for (const char* screen : app_test::kGameScreens) play.line(std::string("activate ") + screen);
  play.line("frames 1");
  return play.dump();
}

struct Localized {
  std::string path, phrase;
};

std::vector<Localized> localized_labels(skimlark::Scene& scene) {
  std::vector<Localized> out;
  for (auto* l : scene.components_of_type<Brambleworks::Localization::Localizers::TextLocalizer>())
    out.push_back({l->object().path(), l->_phrase});
  return out;
}

struct Language {
  const char* lang;       // as --lang takes it
  int index;              // the controller's Lang
  const char* play;       // the start button's caption
  const char* coins_row;  // the controller's coin balance at start-up, written beside it
};

class SceneTexts : public ::testing::TestWithParam<Language> {};

TEST_P(SceneTexts, EveryScreenIsInTheControllersLanguage) {
  const Language& l = GetParam();
  // One run at a time: a scene's localization service is the one registered instance.
  Json en;
  {
    GamePlay english;
    en = every_screen(english);
  }
  GamePlay play("2026-01-05T10:00:00", {}, app::AdsMode::Ready, l.lang);
  const Json d = every_screen(play);
  EXPECT_EQ(d["fields"]["Lang"], l.index);
  EXPECT_EQ((*GamePlay::object(d, "Canvas/Startscreen/startbutton"))["text"], l.play);
  EXPECT_EQ((*GamePlay::object(d, "Canvas/Startscreen/totalcoin"))["text"], l.coins_row);

  const std::vector<Localized> labels = localized_labels(play.scene());
  ASSERT_GT(labels.size(), 30u);
  for (const Localized& label : labels) {
    const std::string text = (*GamePlay::object(d, label.path))["text"];
    EXPECT_EQ(text.rfind("Error", 0), std::string::npos) << label.path << ": " << text;
    // Only the game's name reads the same in every language.
    if (l.index != 0 && label.phrase != "title") {
      EXPECT_NE(text, (*GamePlay::object(en, label.path))["text"]) << label.path << " is still English";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SceneTexts,
                         ::testing::Values(Language{"Spanish", 1, "Jugar", "Monedas: 0"},
                                           Language{"fr", 2, "Jouer", "Pièces de monnaie: 0"},
                                           Language{"Portuguese", 3, "Jogar", "Moedas: 0"},
                                           Language{"de", 4, "Spielen", "Münzen: 0"},
                                           Language{"Italian", 5, "Gioca", "Monete: 0"},
                                           Language{"Japanese", 0, "Play", "Coins 0"}),
                         [](const auto& info) { return std::string(info.param.lang); });

TEST(SceneTexts, CoverageFindsEveryUsedPhraseInEveryLanguage) {
  const std::filesystem::path locale_db = test_support::built_program("locale-db");
  if (!std::filesystem::exists(locale_db)) GTEST_SKIP() << "locale-db is not built";
  test_support::TempDir dir;
  const test_support::ChildResult run = test_support::run_child(
      {locale_db.string(), "coverage", std::filesystem::absolute("assets/scenes/game.json").string()},
      dir.path(), "");
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("pt      100.0% translated"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

}  // namespace
