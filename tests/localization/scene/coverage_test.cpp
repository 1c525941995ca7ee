/*
 * Loads small scenes from JSON, steps them once and checks the coverage report built from them:
 * which phrases the localizers use, and how each enabled locale covers them. Most tests share one
 * fixture scene, whose texts are chosen so that each kind of result occurs. The report is then
 * compared with what the running service really shows, and passed to the text, JSON, PO and CSV
 * writers. The last two tests use scenes of their own, for control characters and for a missing
 * service.
 */
#include "brambleworks/scene/coverage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "brambleworks/core/po_parser.h"
#include "brambleworks/scene/component_localizer.h"
#include "brambleworks/scene/localization_service.h"
#include "brambleworks/scene/register.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "engine/widgets.h"

namespace {

using namespace Brambleworks::Localization;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A localizer of a game's own, registered with one call.
class BadgeLocalizer : public PhrasedComponentLocalizer<BadgeLocalizer, skimlark::Label> {
 public:
  // The brackets set this output apart from a plain text localizer's. Without a label nothing
  // happens, and without a translation the label shows "[]".
  void UpdatePhrasedComponent() override {
    if (skimlark::Label* label = component()) label->text = "[" + _translation.value_or("") + "]";
  }
};

// A service with six locales, one source, and localizers using a translated phrase, a phrase
// only the default locale has, a counted phrase, a phrase with a context, one nobody has and one
// only a custom localizer shows.
constexpr std::string_view kScene = R"({"objects": [
  {"name": "Localization", "components": [
    {"type": "LocalizationService", "_databasePreset": "Locales",
     "_locales": ["en", "fr", "fr-CA", "en-XA", "ru", "de"], "_defaultLocale": "en", "_currentLocale": "en"}]},
  {"name": "Texts", "components": [
    {"type": "StandaloneTranslationSource", "_translationList": [
      {"phrase": "hello", "translations": [{"locale": "en", "translation": "Hello"}, {"locale": "fr", "translation": "Bonjour"}, {"locale": "ru", "translation": "Привет"}]},
      {"phrase": "bye", "translations": [{"locale": "en", "translation": "Bye,\nfor now"}]},
      {"phrase": "coins#one", "translations": [{"locale": "en", "translation": "{0} coin"}, {"locale": "ru", "translation": "{0} монета"}]},
      {"phrase": "coins#other", "translations": [{"locale": "fr", "translation": "{0} pièces"}]},
      {"phrase": "menu\u0004Play", "translations": [{"locale": "en", "translation": "Play \"now\""}]},
      {"phrase": "spare", "translations": [{"locale": "en", "translation": "Spare"}]},
      {"phrase": "badge", "translations": [{"locale": "de", "translation": "Abzeichen"}]}]}]},
  {"name": "Canvas", "children": [
    {"name": "Greeting", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "hello"}]},
    {"name": "Bye", "components": [{"type": "RichLabel"}, {"type": "RichTextLocalizer", "_phrase": "bye"}]},
    {"name": "Coins", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "coins", "_hasCount": true, "_count": 3}]},
    {"name": "Play", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "menu\u0004Play"}]},
    {"name": "Ghost", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "ghost"}]},
    {"name": "Greeting again", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "hello"}]},
    {"name": "Badge", "components": [{"type": "Label"}, {"type": "BadgeLocalizer", "_phrase": "badge"}]}]}
]})";

class Coverage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The platform is one shared instance, so it is reset before and after each test to keep state
    // from passing between them.
    skimlark::Platform::instance().reset();
    skimlark::register_engine_components();
    register_localization_components();
    // Registration has to come before loading, because the scene text names component types as
    // strings, BadgeLocalizer among them.
    register_phrased_localizer<BadgeLocalizer>("BadgeLocalizer");
    skimlark::load_scene_text(scene, kScene);
    scene.step(1.0f / 60.0f);
    report = BuildCoverage(scene, error);
    // A fatal failure here keeps the test body from running on an unusable report.
    ASSERT_EQ(error, "");
  }
  void TearDown() override { skimlark::Platform::instance().reset(); }

  // "<status>[ via]" of each used phrase in `locale`.
  std::vector<std::string> Statuses(std::string_view locale) const {
    std::vector<std::string> out;
    // The results keep the order of the locale's phrases, which matches that of the used phrases,
    // so one index serves both. A locale that is not in the report gives an empty list.
    for (const LocaleCoverage& l : report.locales)
      if (l.locale == locale)
        for (const PhraseCoverage& p : l.phrases)
          out.push_back(std::string(p.status == PhraseCoverage::Status::Translated ? "translated"
                                    : p.status == PhraseCoverage::Status::Parent   ? "parent " + p.via
                                                                                   : "missing"));
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the log capture is there before
  // the scene and outlasts it.
  skimlark::LogCapture log;
  skimlark::Scene scene;
  std::string error;
  CoverageReport report;
};

// A phrase is covered in a locale when the service's own look-up finds a text there or in its
// neutral parents; the default locale's text does not cover another locale.
TEST_F(Coverage, ALocaleIsCoveredWhereTheServiceFindsATextForIt) {
  // Two objects show hello, but it counts once and lists both paths in scene order.
  ASSERT_EQ(report.used.size(), 6u);
  EXPECT_EQ(report.used[0].phrase, "hello");
  EXPECT_THAT(report.used[0].objects, ElementsAre("Canvas/Greeting", "Canvas/Greeting again"));
  EXPECT_TRUE(report.used[2].counted);
  struct Case {
    const char* what;
    const char* phrase;
    const char* locale;
    const char* status;
  } cases[] = {
      {"covered exactly", "hello", "fr", "translated"},
      {"through a neutral parent", "hello", "fr-CA", "parent fr"},
      {"only in the default locale", "bye", "fr", "missing"},
      {"only in the default locale", "hello", "de", "missing"},
      {"a pseudo-locale shows the default locale's", "bye", "en-XA", "parent en"},
      {"not at all", "ghost", "en", "missing"},
      {"with a context", "menu\x04Play", "en", "translated"},
      {"with a context, only in the default locale", "menu\x04Play", "fr", "missing"},
      {"counted: every category falls back to other", "coins", "fr", "translated"},
      {"counted: through a parent", "coins", "fr-CA", "parent fr"},
      {"counted: a category without a text", "coins", "en", "missing"},
      {"counted: categories without a text", "coins", "ru", "missing"},
      {"custom localizer", "badge", "de", "translated"},
      {"custom localizer", "badge", "en", "missing"},
  };
  // The counted cases turn on the "other" form. French has just coins#other, which stands in for
  // its remaining categories, so it is translated. English has just coins#one, and nothing stands
  // in for a missing "other", so it is missing. Russian also has just "one", which leaves its
  // further categories without a text.
  for (const Case& c : cases) {
    std::vector<std::string> statuses = Statuses(c.locale);
    std::size_t i = 0;
    while (i < report.used.size() && report.used[i].phrase != c.phrase) ++i;
    // Catches two mistakes in the table: an unknown phrase leaves the index at 6, the number of
    // used phrases, and an unknown locale gives an empty list.
    ASSERT_LT(i, statuses.size()) << c.what;
    EXPECT_EQ(statuses[i], c.status) << c.what << ": " << c.phrase << " in " << c.locale;
  }

  // What the report says is what a player sees: no error text where it says covered, one for
  // some count where it says missing.
  for (const LocaleCoverage& l : report.locales) {
    // The current locale is shared state that the look-ups below read. Without the check that
    // follows, a refused switch would go unnoticed and another locale's texts would be measured.
    LocalizationService::CurrentLocale(Locale::FromString(l.locale));
    ASSERT_EQ(LocalizationService::CurrentLocale().Name(), l.locale);
    for (std::size_t i = 0; i < report.used.size(); ++i) {
      const UsedPhrase& u = report.used[i];
      bool shown = true;
      if (u.counted) {
        // One sample count per plural category is enough to reach each form. A single category
        // without a text makes the whole phrase not shown: for coins in English the sample for
        // "one" finds a text, but the one for "other" gives an error.
        for (const auto& [category, sample] :
             PluralRules::For(l.locale, LocalizationService::GetLocaleDatabase())->Categories())
          shown = shown && !LocalizationService::GetPhrasePluralTranslation(u.phrase, sample)
                                .value_or("Error")
                                .starts_with("Error");
      } else {
        // A look-up without a value is treated like an error text, so both count as not shown.
        shown = !LocalizationService::GetPhraseTranslation(u.phrase).value_or("Error").starts_with("Error");
      }
      EXPECT_EQ(shown, l.phrases[i].status != PhraseCoverage::Status::Missing)
          << u.phrase << " in " << l.locale;
    }
  }
  // Locales are reported in the order the service lists them, which puts en-XA at index 3.
  EXPECT_TRUE(report.locales[3].pseudo);
  // The source has a text for spare, but no localizer in the scene asks for it.
  EXPECT_THAT(report.unused, ElementsAre("spare"));
  EXPECT_TRUE(report.any_missing());
}

TEST_F(Coverage, TextAndJsonCarryTheSameReport) {
  // For French, hello and coins have their own texts while bye, Play, ghost and badge have none: 2
  // of 6 gives 33.3%. A missing phrase with a default text quotes it, with its line break written
  // as \n so that the entry stays on one line.
  std::string text = CoverageText(report);
  EXPECT_THAT(text, HasSubstr("6 phrases used, 6 locales enabled, default en\n"));
  // The default locale's text is the translator's suggestion; a context is printed readably.
  EXPECT_THAT(text, HasSubstr("fr       33.3% translated: 2 own, 0 through a parent, 4 missing\n"
                              "  missing bye (en: \"Bye,\\nfor now\")\n"
                              "  missing Play [menu] (en: \"Play \"now\"\")\n"));
  // This line comes from fr-CA, which has no text of its own for hello and takes the one from fr.
  EXPECT_THAT(text, HasSubstr("  parent hello (from fr)\n"));
  EXPECT_THAT(text, HasSubstr("unused phrases: spare\n"));
  std::string json = CoverageJson(report);
  EXPECT_THAT(
      json,
      HasSubstr(R"({"locale":"fr","pseudo":false,"percent":33.3,"translated":2,"parent":0,"missing":4,)"));
  EXPECT_THAT(json, HasSubstr(R"({"phrase":"hello","status":"parent","via":"fr"})"));
}

TEST_F(Coverage, ThePoTemplateReadsBackAndNamesObjectsContextsAndPlurals) {
  std::string pot = PoTemplate(report);
  // Each line of the default text gets its own comment mark. A bare line break would put "for now"
  // outside the comment and spoil the file.
  EXPECT_THAT(pot, HasSubstr("#. Bye,\n#. for now\n#: Canvas/Bye\nmsgid \"bye\"\nmsgstr \"\"\n"));
  EXPECT_THAT(pot,
              HasSubstr("#. Play \"now\"\n#: Canvas/Play\nmsgctxt \"menu\"\nmsgid \"Play\"\nmsgstr \"\"\n"));
  // A counted phrase's comment is the default locale's text for some count.
  EXPECT_THAT(pot,
              HasSubstr("#. {0} coin\n#: Canvas/Coins\nmsgid \"coins\"\nmsgid_plural \"coins\"\nmsgstr[0] "
                        "\"\"\nmsgstr[1] \"\"\n"));
  EXPECT_THAT(pot, HasSubstr("#: Canvas/Greeting\n#: Canvas/Greeting again\nmsgid \"hello\"\n"));
  // A template is a PO file with nothing translated; only its placeholder Plural-Forms is unread.
  Source::PoParse parse = Source::parse_po(pot, "template.pot", "fr");
  // The fixture's template has a counted phrase but cannot know the translator's language, so its
  // plural rule is a placeholder that the parser reports. The empty msgstr entries count as
  // untranslated, not as empty texts, so no translation comes out.
  ASSERT_EQ(parse.problems.size(), 1u);
  EXPECT_THAT(parse.problems[0].reason, HasSubstr("Plural-Forms"));
  EXPECT_TRUE(parse.translations.empty());
}

// A counted phrase gets a row for each category that some enabled locale needs; "few", for one, is
// there for Russian. Cells stay empty even where the source has a text, as with hello in English.
// Each row has seven commas, for the eight columns with the context.
TEST_F(Coverage, TheCsvTemplateHasAHeaderAndARowPerPhraseAndCategory) {
  // A phrase with a context brings the context column.
  EXPECT_EQ(CsvTemplate(report),
            "phrase,context,en,fr,fr-CA,en-XA,ru,de\n"
            "hello,,,,,,,\n"
            "bye,,,,,,,\n"
            "coins#one,,,,,,,\n"
            "coins#few,,,,,,,\n"
            "coins#many,,,,,,,\n"
            "coins#other,,,,,,,\n"
            "Play,menu,,,,,,\n"
            "ghost,,,,,,,\n"
            "badge,,,,,,,\n");
}

// Each format protects its lines in its own way. In PO comments, the carriage return of the text
// and the line break of the object's name become spaces, while the msgid keeps its characters as
// the escapes \007 and \r, so that the phrase can be read back exactly.
TEST(CoverageTemplates, ControlCharactersInPhrasesTextsAndNamesStayInsideTheirLines) {
  skimlark::register_engine_components();
  register_localization_components();
  skimlark::Scene scene;
  skimlark::load_scene_text(scene, R"({"objects": [
    {"name": "L", "components": [{"type": "LocalizationService", "_databasePreset": "Locales",
      "_locales": ["en"], "_defaultLocale": "en", "_currentLocale": "en"}]},
    {"name": "T", "components": [{"type": "StandaloneTranslationSource", "_translationList": [
      {"phrase": "bell\u0007,\r", "translations": [{"locale": "en", "translation": "one\rtwo"}]}]}]},
    {"name": "Two\nlines", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "bell\u0007,\r"}]}]})");
  scene.step(1.0f / 60.0f);
  std::string error;
  CoverageReport report = BuildCoverage(scene, error);
  std::string pot = PoTemplate(report);
  EXPECT_THAT(pot, HasSubstr("#. one two\n#: Two lines\nmsgid \"bell\\007,\\r\"\nmsgstr \"\"\n"));
  Source::PoParse parse = Source::parse_po(pot, "template.pot", "en");
  // The message after the check is evaluated only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(parse.problems.empty()) << parse.problems.front().to_string();
  // CSV keeps the raw characters and quotes the field instead, since it holds a comma and a
  // carriage return. No phrase here has a context, so that column is left out.
  EXPECT_EQ(CsvTemplate(report), "phrase,en\n\"bell\a,\r\",\n");
}

// The failure is reported through the error argument, not by an exception, and the returned report
// has no locales. A caller therefore has to look at the error before using the report.
TEST(CoverageErrors, ASceneWithoutAServiceIsAnError) {
  skimlark::register_engine_components();
  register_localization_components();
  skimlark::Scene scene;
  skimlark::load_scene_text(scene, R"({"objects": [{"name": "Empty"}]})");
  std::string error;
  CoverageReport report = BuildCoverage(scene, error);
  EXPECT_EQ(error, "the scene has no enabled LocalizationService");
  EXPECT_TRUE(report.locales.empty());
}

}  // namespace
