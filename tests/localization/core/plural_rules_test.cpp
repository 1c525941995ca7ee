/*
 * Checks plural categories from the rules themselves up to the text a label shows. The first tests
 * compare PluralRules with ICU and cover parent fallback, samples and number writing. The
 * PluralLookup tests then build a scene with a localization service and a translation source,
 * where a count selects a category, the category selects a "phrase#category" text, and a localizer
 * writes the result. Several changes arrive at a later Frame, so the place of each Frame call is
 * part of what is tested.
 */
#include "brambleworks/core/plural_rules.h"

#include <gtest/gtest.h>
#ifdef SKIMLARK_ICU
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#endif

#include <memory>

#include "brambleworks/core/languages_data.h"
#include "brambleworks/core/locale_database.h"
#include "brambleworks/core/locales_data.h"
#include "brambleworks/scene/file_translation_source.h"
#include "brambleworks/scene/localizers.h"
#include "brambleworks/scene/standalone_translation_source.h"
#include "tests/localization/scene/service_fixture.h"

namespace {

using namespace localization_test;
using namespace Brambleworks::Localization;
using Localizers::TextLocalizer;
using Source::StandaloneTranslationSource;
using Data = StandaloneTranslationSource::TranslationData;
using Pair = StandaloneTranslationSource::StringPair;

#ifdef SKIMLARK_ICU
// ICU's own answer for `name`, with ICU's own fallback and nothing of ours in between.
std::string IcuSelect(const std::string& name, int n) {
  // ICU calls do nothing when handed a failed status, so it must start as U_ZERO_ERROR. One check
  // after both calls then covers them both.
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(name, status);
  // forLocale hands over ownership of the rules it creates.
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale, status));
  EXPECT_TRUE(U_SUCCESS(status)) << name;
  std::string keyword;
  // The cast picks the int32_t overload of select over the one for double.
  rules->select(static_cast<int32_t>(n)).toUTF8String(keyword);
  return keyword;
}

// Where ICU has rules for a locale, its category is compared with ICU's own; where it has none,
// the locale must agree with its parent for every count.
TEST(PluralRules, EveryBuiltInLocaleAgreesWithIcuFromZeroToAThousand) {
  for (const LocaleDatabase* db :
       {Database::LocalesData::database().get(), Database::LanguagesData::database().get()}) {
    for (const Locale& locale : db->AllLocalesListByName()) {
      const std::string name(*locale.Name());
      std::shared_ptr<const PluralRules> ours = PluralRules::For(name, db);
      // A locale ICU has no rules for takes its parent's; ICU itself says "other" for those.
      bool icu_has_rules = !PluralRules::For(name, nullptr)->RulesLocale().empty();
      // A locale without a parent falls back to the empty name, whose rules say "other".
      std::shared_ptr<const PluralRules> expected =
          icu_has_rules ? ours : PluralRules::For(locale.Parent().value_or(""), db);
      int mismatches = 0;
      for (int n = 0; n <= 1000; ++n) {
        std::string_view category = PluralCategoryName(ours->Select(n));
        // The order of the conditions matters: the counter rises only on a mismatch, and the limit
        // then reports the first two for each locale.
        if (icu_has_rules && category != IcuSelect(name, n) && ++mismatches < 3)
          ADD_FAILURE() << name << " n=" << n << ": " << category << " but ICU says " << IcuSelect(name, n);
        if (!icu_has_rules) {
          EXPECT_EQ(ours->Select(n), expected->Select(n)) << name << " n=" << n;
        }
      }
    }
  }
}
#endif

// "qaa" has no rules of its own and reaches Russian's through its parent, so 3 is few and 5 is
// many. "qab" has no parent either, so even 1 is "other" and that is its single category.
TEST(PluralRules, CustomLocalesTakeTheirParentsRulesThenOther) {
  LocaleDatabase db;
  db.LoadFromJson(R"([
    {"name": "ru", "englishName": "Russian", "neutral": true},
    {"name": "qaa", "englishName": "Private Russian", "neutral": true, "parent": "ru"},
    {"name": "qab", "englishName": "Private", "neutral": true}])");
  EXPECT_EQ(PluralRules::For("qaa", &db)->Select(3), PluralCategory::Few);
  EXPECT_EQ(PluralRules::For("qaa", &db)->Select(5), PluralCategory::Many);
  EXPECT_EQ(PluralRules::For("qab", &db)->Select(1), PluralCategory::Other);
  EXPECT_EQ(PluralRules::For("qab", &db)->Categories(),
            (std::vector<std::pair<PluralCategory, std::int64_t>>{{PluralCategory::Other, 0}}));
  EXPECT_EQ(PluralRules::For("", &db)->Select(1), PluralCategory::Other);
}

// Each category comes with a whole number that falls in it, here the smallest one. French "one"
// starts at 0 and its "many" at a million; Arabic "other" is first met at 100.
TEST(PluralRules, CategoriesListWholeNumberSamples) {
  using C = PluralCategory;
  EXPECT_EQ(PluralRules::For("fr", nullptr)->Categories(),
            (std::vector<std::pair<C, std::int64_t>>{{C::One, 0}, {C::Many, 1000000}, {C::Other, 2}}));
  EXPECT_EQ(PluralRules::For("ar", nullptr)->Categories(),
            (std::vector<std::pair<C, std::int64_t>>{
                {C::Zero, 0}, {C::One, 1}, {C::Two, 2}, {C::Few, 3}, {C::Many, 11}, {C::Other, 100}}));
  // Past the table and negative counts: the sign is ignored.
  EXPECT_EQ(PluralRules::For("ru", nullptr)->Select(1000001), C::One);
  EXPECT_EQ(PluralRules::For("ru", nullptr)->Select(-22), C::Few);
}

TEST(FormattedCount, WritesTheLocalesDigitsAndGrouping) {
  struct Case {
    const char* locale;
    std::int64_t n;
    const char* text;
  } cases[] = {
      {"en", 1234567, "1,234,567"},
      {"fr", 1234, "1\u202f234"},
      {"de", -1234, "-1.234"},
      {"ar", 1234, "\u0661\u066c\u0662\u0663\u0664"},
      {"", 42, "42"},  // no locale: plain digits
  };
  for (const Case& c : cases) {
    // Two placeholders show that every {0} is replaced, not just the first.
    std::string text = "{0} x {0}";
    SubstituteCount(text, c.locale, c.n);
    EXPECT_EQ(text, std::string(c.text) + " x " + c.text) << c.locale;
  }
}

// Gives the texts gaps on purpose: ru has no "many", ar has just the plain "coins", fr-CA has
// nothing of its own, and "lives" is in English alone. Each gap forces a different step of the
// fallback.
class PluralLookup : public ServiceTest {
 protected:
  void SetUp() override {
    AddService("Localization", [](LocalizationService& s) {
      s._locales = {Named("en"), Named("ru"), Named("fr"), Named("fr-CA"), Named("ar")};
    });
    AddConfigured<StandaloneTranslationSource>(scene.create_object("Texts"), [](auto& s) {
      s._translationList = {
          Data("coins#one", {Pair("en", "{0} coin"), Pair("ru", "{0} монета"), Pair("fr", "{0} pièce")}),
          Data("coins#few", {Pair("ru", "{0} монеты")}),
          Data("coins#other", {Pair("en", "{0} coins"), Pair("ru", "{0} монет"), Pair("fr", "{0} pièces")}),
          Data("coins", {Pair("en", "coins"), Pair("ar", "قطع")}),
          Data("lives", {Pair("en", "{0} lives")}),
      };
    });
    // Runs a frame so that the source's texts are registered before a test looks them up.
    Frame();
  }
};

// The look-up tries the count's category, then "#other", then the phrase without a suffix, and
// gives an error text when none is found. Placeholders stay unfilled at this level: the result is
// still "{0} coin".
TEST_F(PluralLookup, PicksTheCategoryThenOtherThenThePlainPhrase) {
  struct Case {
    const char* locale;
    const char* phrase;
    std::int64_t n;
    std::optional<std::string> text;
  } cases[] = {
      {"en", "coins", 1, "{0} coin"},
      {"en", "coins", 0, "{0} coins"},
      {"ru", "coins", 21, "{0} монета"},
      {"ru", "coins", 3, "{0} монеты"},
      {"ru", "coins", 5, "{0} монет"},  // "many" has no text: "other"
      {"fr", "coins", 0, "{0} pièce"},
      {"fr-CA", "coins", 1, "{0} pièce"},  // through the neutral parent
      {"ar", "coins", 2, "قطع"},           // no plural texts in ar: the plain phrase
      {"en", "lives", 1, "{0} lives"},
      {"fr", "lives", 1, "Error: phrase 'lives has no translation in fr nor its neutral locales."},
      {"en", "absent", 1, "Error: phrase 'absent' not found."},
      {"en", "", 1, "Error: phrase is null or empty"},
  };
  for (const Case& c : cases) {
    // The current locale is set on the service as a whole, so each row sets its own before looking
    // up.
    LocalizationService::CurrentLocale(Named(c.locale));
    EXPECT_EQ(LocalizationService::GetPhrasePluralTranslation(c.phrase, c.n), c.text)
        << c.locale << " " << c.n;
  }
  LocalizationService::CurrentLocale(Named("ar"));
  EXPECT_EQ(LocalizationService::GetPluralCategory(2), PluralCategory::Two);
}

// Plural texts are kept per phrase too: an edited text, a category added and a locale switched
// show in the very next look-up.
TEST_F(PluralLookup, EditsOfPluralTextsShowInTheNextLookup) {
  auto& texts = *scene.find("Texts")->get_component<StandaloneTranslationSource>();
  LocalizationService::CurrentLocale(Named("ru"));
  // This first look-up matters: it gives the service a result to keep, which the edit below must
  // then replace.
  EXPECT_EQ(LocalizationService::GetPhrasePluralTranslation("coins", 3), "{0} монеты");
  // Changes the text of a pair that is already registered, so no Frame is needed before it shows.
  texts.AddTranslation("coins#few", "ru", "{0} монетки");
  EXPECT_EQ(LocalizationService::GetPhrasePluralTranslation("coins", 3), "{0} монетки");
  EXPECT_EQ(LocalizationService::GetPhrasePluralTranslation("coins", 5), "{0} монет");
  // Until now 5 fell back to "#other"; once this pair is registered, its own category wins.
  texts.AddTranslation("coins#many", "ru", "{0} монет (many)");
  Frame();  // a new pair is registered when the source reconnects
  EXPECT_EQ(LocalizationService::GetPhrasePluralTranslation("coins", 5), "{0} монет (many)");
  LocalizationService::CurrentLocale(Named("en"));
  EXPECT_EQ(LocalizationService::GetPhrasePluralTranslation("coins", 5), "{0} coins");
}

// With n%3, the counts 4, 5 and 6 give forms 1, 2 and 0. Arabic's categories would put all three
// in "few", so three different texts show that the catalogue's expression was used.
TEST_F(PluralLookup, APoSourcePicksItsFormByItsOwnPluralForms) {
  AddConfigured<Source::PoTranslationSource>(scene.create_object("Po"), [](Source::PoTranslationSource& s) {
    s._textAsset.present = true;
    // Not Russian's real rule: the catalogue's own expression decides, not the locale's categories.
    s._textAsset.text =
        "msgid \"\"\nmsgstr \"Language: ar\\nPlural-Forms: nplurals=3; plural=n%3;\\n\"\n\n"
        "msgid \"lives\"\nmsgid_plural \"lives\"\nmsgstr[0] \"zero\"\nmsgstr[1] \"one\"\nmsgstr[2] \"two\"\n";
  });
  Frame();
  LocalizationService::CurrentLocale(Named("ar"));
  EXPECT_EQ(LocalizationService::GetPhrasePluralTranslation("lives", 4), "one");
  EXPECT_EQ(LocalizationService::GetPhrasePluralTranslation("lives", 5), "two");
  EXPECT_EQ(LocalizationService::GetPhrasePluralTranslation("lives", 6), "zero");
}

// A count set on the localizer waits for the next frame, while a switch of locale rewrites the
// label at once. Both go through the plural look-up and then write the number in the locale's
// style.
TEST_F(PluralLookup, CountedLocalizerWritesTheCountAndFollowsCountChangesNextFrame) {
  skimlark::Object& object = scene.create_object("Coins");
  skimlark::Label& label = object.add_component<skimlark::Label>();
  TextLocalizer& localizer = AddConfigured<TextLocalizer>(object, [](TextLocalizer& l) {
    l._phrase = "coins";
    l._hasCount = true;
    l._count = 1;
  });
  EXPECT_EQ(label.text, "1 coin");
  localizer.count(1234);
  EXPECT_EQ(label.text, "1 coin");  // delivered at the service's frame step
  Frame();
  EXPECT_EQ(label.text, "1,234 coins");
  LocalizationService::CurrentLocale(Named("fr"));
  EXPECT_EQ(label.text, "1\u202f234 pièces");
  // Without a count the plain phrase "coins" is looked up, and that has no French text.
  localizer.count(std::nullopt);
  Frame();
  EXPECT_EQ(label.text, "Error: phrase 'coins has no translation in fr nor its neutral locales.");
}

// The localizer knows its phrase as "coins", but the edit is made to "coins#other". The change has
// to be traced back from the suffixed name to the plain one.
TEST_F(PluralLookup, AChangedPluralTextReachesItsPhrasesLocalizers) {
  skimlark::Object& object = scene.create_object("Coins");
  skimlark::Label& label = object.add_component<skimlark::Label>();
  AddConfigured<TextLocalizer>(object, [](TextLocalizer& l) {
    l._phrase = "coins";
    l._hasCount = true;
    l._count = 2;
  });
  auto* texts = scene.find("Texts")->get_component<StandaloneTranslationSource>();
  texts->AddTranslation("coins#other", "en", "{0} gold coins");
  Frame();  // the source re-registers its pairs
  Frame();  // the service delivers them
  EXPECT_EQ(label.text, "2 gold coins");
}

// The label keeps "0 coins", written from the default count when the localizer was added. The new
// count is still waiting when the object goes inactive, and delivery must then skip it.
TEST_F(PluralLookup, ALocalizerDisabledBeforeItsCountIsDeliveredIsLeftAlone) {
  skimlark::Object& object = scene.create_object("Coins");
  skimlark::Label& label = object.add_component<skimlark::Label>();
  TextLocalizer& localizer = AddConfigured<TextLocalizer>(object, [](TextLocalizer& l) {
    l._phrase = "coins";
    l._hasCount = true;
  });
  localizer.count(5);
  object.set_active(false);
  Frame();
  EXPECT_EQ(label.text, "0 coins");
}

}  // namespace
