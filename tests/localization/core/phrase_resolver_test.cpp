/*
 * Resolves phrases against two in-memory sources, one parsed from CSV and one empty table added
 * after it. A look-up walks the current locale and its neutral parents, and takes an optional
 * context or count. The tests first check which text is found, then that locale and source changes
 * reach subscribers and later look-ups. An edit made directly in a table has to be announced with
 * SourceChanged.
 */
#include "brambleworks/core/phrase_resolver.h"

#include <gtest/gtest.h>

#include "brambleworks/core/csv_parser.h"
#include "brambleworks/core/locales_data.h"

namespace {

using namespace Brambleworks::Localization;

class PhraseResolverTest : public ::testing::Test {
 protected:
  PhraseResolverTest() {
    resolver.AddSource(texts);
    resolver.AddSource(patch);
  }
  const LocaleDatabase& db = *Database::LocalesData::database();
  // An empty cell counts as no text: "title" has none for fr-CA, so fr's is found. Plural texts
  // are separate phrases with the category after '#'.
  TableSource texts{Source::parse_csv_translations("phrase,context,en,fr,fr-CA\n"
                                                   "title,,Title,Titre,\n"
                                                   "open,verb,Open,Ouvrir,\n"
                                                   "open,,Opened,Ouvert,\n"
                                                   "coins#one,,{0} coin,{0} pièce,\n"
                                                   "coins#other,,{0} coins,{0} pièces,\n"
                                                   "colour,,Colour,Couleur,Couleur (CA)\n",
                                                   "texts.csv")
                        .translations};
  TableSource patch;  // added later: its texts win
  // Declared after both sources, so it is destroyed before the tables it was given.
  PhraseResolver resolver{db};
};

TEST_F(PhraseResolverTest, FindsThroughTheNeutralChainByContextAndCount) {
  // The name is matched without regard to case, and Chain gives back the database's spelling.
  ASSERT_TRUE(resolver.SetLocale("FR-ca"));
  EXPECT_EQ(resolver.Chain(), (std::vector<std::string>{"fr-CA", "fr"}));
  struct Case {
    std::optional<std::string_view> found;
    std::optional<std::string_view> expected;
  } cases[] = {
      {resolver.Find("colour"), "Couleur (CA)"},       // the locale's own
      {resolver.Find("title"), "Titre"},               // its neutral parent's
      {resolver.Find("verb", "open"), "Ouvrir"},       // in a context
      {resolver.Find("", "open"), "Ouvert"},           // without one
      {resolver.Find("noun", "open"), std::nullopt},   // an unknown context
      {resolver.FindPlural("coins", 1), "{0} pièce"},  // fr's "one" covers 0 and 1
      {resolver.FindPlural("coins", 0), "{0} pièce"},
      {resolver.FindPlural("coins", 7), "{0} pièces"},
      {resolver.FindPlural("title", 7), "Titre"},  // no plural texts: the phrase
      {resolver.Find("ghost"), std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].found, cases[i].expected) << i;
  // A refused locale leaves the previous chain in place.
  EXPECT_FALSE(resolver.SetLocale("xx-unknown"));
  EXPECT_EQ(resolver.Chain().front(), "fr-CA");
}

TEST_F(PhraseResolverTest, EveryChangeIsHeardAndLookedUpAgain) {
  int heard = 0;
  // The callback holds a reference to a local, so it must not be called once the test body has
  // ended.
  const int id = resolver.Subscribe([&heard] { ++heard; });
  resolver.SetLocale("en");
  EXPECT_EQ(resolver.Find("title"), "Title");
  EXPECT_EQ(heard, 1);
  // A later source wins, once the change is told.
  patch.table()["title"].set("en", "New title");
  resolver.SourceChanged();
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(resolver.Find("title"), "New title");
  // Without the later source the earlier one's text shows again, and the removal itself notifies,
  // with no SourceChanged call.
  resolver.RemoveSource(patch);
  EXPECT_EQ(resolver.Find("title"), "Title");
  EXPECT_EQ(heard, 3);
  resolver.Unsubscribe(id);
  resolver.SetLocale("fr");
  EXPECT_EQ(heard, 3);
  EXPECT_EQ(resolver.Find("title"), "Titre");
}

}  // namespace
