/*
 * Checks the pseudo-locales at two levels: the plain text transforms, run over tables of input and
 * expected output, and the behaviour of their records inside a live service. Most service tests go
 * through a fixture whose Start builds a service, a translation source and a label with a
 * localizer, then steps one frame before any locale is switched. The tests for saving and for a
 * preset starting locale need another set-up, so they add their services directly.
 */
#include "brambleworks/core/pseudo_locale.h"

#include <gtest/gtest.h>

#include "brambleworks/core/locales_data.h"
#include "brambleworks/scene/localizers.h"
#include "brambleworks/scene/standalone_translation_source.h"
#include "tests/localization/scene/service_fixture.h"

namespace {

using namespace localization_test;
using namespace Brambleworks::Localization;
using Source::StandaloneTranslationSource;
using Data = StandaloneTranslationSource::TranslationData;
using Pair = StandaloneTranslationSource::StringPair;

// Padding grows with the text: Hello gets none, Play again gets " o" and the longer score line
// gets " one t". Digits, punctuation, placeholders and tags come through unchanged, an Ü that
// already has its accent stays, and an empty text does not even get brackets.
TEST(PseudoText, AccentsPadsAndBracketsKeepingPlaceholdersAndTags) {
  struct Case {
    const char* text;
    const char* accented;
  } cases[] = {
      {"Hello", "[Ĥéļļö]"},           {"Play again", "[Þļáý áĝáîñ o]"},
      {"{0} coins", "[{0} çöîñš]"},   {"<b>Score</b>: 10 points", "[<b>Šçöŕé</b>: 10 þöîñţš one t]"},
      {"Über 100%", "[Üƀéŕ 100% o]"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AccentedPseudoText(c.text), c.accented) << c.text;
}

// Reversal stays within a line, so "ab\ncd" gives "ba\ndc" and the lines keep their order. It
// works on characters, not bytes, or the two-byte é would break. Placeholders and tags move as
// whole units, while ordinary brackets swap with their partners so that they still enclose the
// same word.
TEST(PseudoText, ReversesEachLineAndMirrorsBrackets) {
  struct Case {
    const char* text;
    const char* mirrored;
  } cases[] = {
      {"Hello (world)", "(dlrow) olleH"}, {"{0} coins", "snioc {0}"},
      {"<b>ok</b>", "</b>ko<b>"},         {"ab\ncd", "ba\ndc"},
      {"né [«x»]", "[«x»] én"},           {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BidiPseudoText(c.text), c.mirrored) << c.text;
}

TEST(PseudoLocale, RecordsAreOutsideTheBuiltInTables) {
  EXPECT_FALSE(Database::LocalesData::database()->ContainsLocale("en-XA"));
  EXPECT_FALSE(Database::LocalesData::database()->ContainsLocale("ar-XB"));
  // The look-up ignores case and gives the address of the shared record. An ordinary locale gives
  // null, so callers have to check the result.
  EXPECT_EQ(FindPseudoLocale("EN-xa"), &AccentedPseudoLocale());
  EXPECT_TRUE(BidiPseudoLocale().IsRTL());
  EXPECT_FALSE(AccentedPseudoLocale().IsRTL());
  EXPECT_EQ(FindPseudoLocale("en"), nullptr);
}

class PseudoLocaleService : public ServiceTest {
 protected:
  void Start(bool enable_pseudo) {
    LocalizationService& service = AddService();
    if (enable_pseudo) service._locales.insert(service._locales.end(), {Named("en-XA"), Named("ar-XB")});
    AddConfigured<StandaloneTranslationSource>(scene.create_object("Texts"), [](auto& s) {
      // The title phrase has its own en-XA text, to be told apart from a generated one. The two
      // coins rows make a count pick its form before the text is transformed.
      s._translationList = {
          Data("hello", {Pair("en", "Hello"), Pair("fr", "Bonjour")}),
          Data("coins#one", {Pair("en", "{0} coin")}),
          Data("coins#other", {Pair("en", "{0} coins")}),
          Data("title", {Pair("en", "Title"), Pair("en-XA", "Hand-made")}),
      };
    });
    skimlark::Object& object = scene.create_object("Greeting");
    label = &object.add_component<skimlark::Label>();
    AddConfigured<Localizers::TextLocalizer>(object, [](auto& l) { l._phrase = "hello"; });
    Frame();
  }
  skimlark::Label* label = nullptr;
};

TEST_F(PseudoLocaleService, EnabledPseudoLocalesMakeTheirTextsFromTheDefaultLocale) {
  Start(true);
  LocalizationService::CurrentLocale(Named("en-xa"));
  EXPECT_EQ(LocalizationService::CurrentLocale().Name(), "en-XA");
  // No frame runs between the switch and this check: setting the locale updates the label within
  // the call.
  EXPECT_EQ(label->text, "[Ĥéļļö]");
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("title"), "Hand-made");  // its own text wins
  EXPECT_EQ(LocalizationService::GetPhrasePluralTranslation("coins", 2), "[{0} çöîñš]");

  LocalizationService::CurrentLocale(Named("ar-XB"));
  EXPECT_TRUE(LocalizationService::CurrentLocale().IsRTL());
  EXPECT_EQ(label->text, "olleH");
  // The error message stays readable: it is not reversed, although a reversing locale is current.
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("absent"), "Error: phrase 'absent' not found.");

  // A change of the default locale's text is a change of the pseudo-locale's.
  scene.find("Texts")->get_component<StandaloneTranslationSource>()->AddTranslation("hello", "en", "Hi");
  Frame();
  Frame();
  EXPECT_EQ(label->text, "iH");
}

TEST_F(PseudoLocaleService, PseudoLocalesAreOnlyThereWhenTheSceneEnablesThem) {
  Start(false);
  EXPECT_EQ(LocalizationService::Instance()->GetLocales().size(), 3u);
  LocalizationService::CurrentLocale(Named("en-XA"));
  // Asking for a locale that is not enabled leaves the service with en.
  EXPECT_EQ(LocalizationService::CurrentLocale().Name(), "en");
  EXPECT_EQ(label->text, "Hello");
}

TEST_F(PseudoLocaleService, APseudoLocaleIsSavedAndRestored) {
  auto setup = [](LocalizationService& s) {
    s._locales.push_back(Named("ar-XB"));
    s._saveLocale = true;
  };
  LocalizationService& first = AddService("First", setup);
  LocalizationService::CurrentLocale(Named("ar-XB"));
  // The first service goes inactive before the second is added. The set-up names no current
  // locale, so ar-XB has to come from what was saved.
  first.object().set_active(false);
  AddService("Second", setup);
  EXPECT_EQ(LocalizationService::CurrentLocale().Name(), "ar-XB");
  EXPECT_TRUE(LocalizationService::CurrentLocale().IsRTL());
}

TEST_F(PseudoLocaleService, AStartingPseudoLocaleKeepsItsRecordAtTheFirstFrame) {
  AddService("Localization", [](LocalizationService& s) {
    s._locales.push_back(Named("ar-XB"));
    s._currentLocale = Named("ar-XB");
  });
  Frame();
  EXPECT_EQ(LocalizationService::CurrentLocale().Name(), "ar-XB");
  // The direction shows that the whole record survived, not just its name. The built-in tables do
  // not hold ar-XB, so a look-up there alone could not supply it.
  EXPECT_TRUE(LocalizationService::CurrentLocale().IsRTL());
}

}  // namespace
