#include "brambleworks/scene/coverage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "brambleworks/core/po_parser.h"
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

// A service with five locales, one source, and localizers using a translated phrase, a phrase
// only the default locale has, a counted phrase, a phrase with a context and one nobody has.
constexpr std::string_view kScene = R"({"objects": [
  {"name": "Localization", "components": [
    {"type": "LocalizationService", "_databasePreset": "Locales",
     "_locales": ["en", "fr", "fr-CA", "en-XA", "ru"], "_defaultLocale": "en", "_currentLocale": "en"}]},
  {"name": "Texts", "components": [
    {"type": "StandaloneTranslationSource", "_translationList": [
      {"phrase": "hello", "translations": [{"locale": "en", "translation": "Hello"}, {"locale": "fr", "translation": "Bonjour"}, {"locale": "ru", "translation": "Привет"}]},
      {"phrase": "bye", "translations": [{"locale": "en", "translation": "Bye,\nfor now"}]},
      {"phrase": "coins#one", "translations": [{"locale": "en", "translation": "{0} coin"}, {"locale": "ru", "translation": "{0} монета"}]},
      {"phrase": "coins#other", "translations": [{"locale": "fr", "translation": "{0} pièces"}]},
      {"phrase": "menu\u0004Play", "translations": [{"locale": "en", "translation": "Play \"now\""}]},
      {"phrase": "spare", "translations": [{"locale": "en", "translation": "Spare"}]}]}]},
  {"name": "Canvas", "children": [
    {"name": "Greeting", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "hello"}]},
    {"name": "Bye", "components": [{"type": "RichLabel"}, {"type": "RichTextLocalizer", "_phrase": "bye"}]},
    {"name": "Coins", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "coins", "_hasCount": true, "_count": 3}]},
    {"name": "Play", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "menu\u0004Play"}]},
    {"name": "Ghost", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "ghost"}]},
    {"name": "Greeting again", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "hello"}]}]}
]})";

class Coverage : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Platform::instance().reset();
    engine::register_engine_components();
    register_localization_components();
    engine::load_scene_text(scene, kScene);
    scene.step(1.0f / 60.0f);
    report = BuildCoverage(scene, error);
    ASSERT_EQ(error, "");
  }
  void TearDown() override { engine::Platform::instance().reset(); }

  // "<status>[ via]" of each used phrase in `locale`.
  std::vector<std::string> Statuses(std::string_view locale) const {
    std::vector<std::string> out;
    for (const LocaleCoverage& l : report.locales)
      if (l.locale == locale)
        for (const PhraseCoverage& p : l.phrases)
          out.push_back(std::string(p.status == PhraseCoverage::Status::Translated ? "translated"
                                    : p.status == PhraseCoverage::Status::Parent   ? "parent " + p.via
                                                                                   : "missing"));
    return out;
  }

  engine::LogCapture log;
  engine::Scene scene;
  std::string error;
  CoverageReport report;
};

TEST_F(Coverage, EachLocaleSaysWhereEveryUsedPhraseComesFrom) {
  ASSERT_EQ(report.used.size(), 5u);
  EXPECT_EQ(report.used[0].phrase, "hello");
  EXPECT_THAT(report.used[0].objects, ElementsAre("Canvas/Greeting", "Canvas/Greeting again"));
  EXPECT_TRUE(report.used[2].counted);
  // hello, bye, coins, menu|Play, ghost
  EXPECT_THAT(Statuses("en"), ElementsAre("translated", "translated", "translated", "translated", "missing"));
  EXPECT_THAT(Statuses("fr"), ElementsAre("translated", "parent en", "translated", "parent en", "missing"));
  EXPECT_THAT(Statuses("fr-CA"), ElementsAre("parent fr", "parent en", "parent fr", "parent en", "missing"));
  EXPECT_THAT(Statuses("en-XA"), ElementsAre("parent en", "parent en", "parent en", "parent en", "missing"));
  EXPECT_EQ(report.locales[1].percent, 40.0);
  EXPECT_TRUE(report.locales[3].pseudo);
  EXPECT_THAT(report.unused, ElementsAre("spare"));
  EXPECT_TRUE(report.any_missing());
}

TEST_F(Coverage, TextAndJsonCarryTheSameReport) {
  std::string text = CoverageText(report);
  EXPECT_THAT(text, HasSubstr("5 phrases used, 5 locales enabled, default en\n"));
  EXPECT_THAT(text, HasSubstr("fr       40.0% translated: 2 own, 2 through a parent, 1 missing\n"
                              "  parent bye (from en)\n"));
  EXPECT_THAT(text, HasSubstr("unused phrases: spare\n"));
  std::string json = CoverageJson(report);
  EXPECT_THAT(
      json,
      HasSubstr(R"({"locale":"fr","pseudo":false,"percent":40.0,"translated":2,"parent":2,"missing":1,)"));
  EXPECT_THAT(json, HasSubstr(R"({"phrase":"bye","status":"parent","via":"en"})"));
}

TEST_F(Coverage, ThePoTemplateReadsBackAndNamesObjectsContextsAndPlurals) {
  std::string pot = PoTemplate(report);
  EXPECT_THAT(pot, HasSubstr("#. Bye,\n#. for now\n#: Canvas/Bye\nmsgid \"bye\"\nmsgstr \"\"\n"));
  EXPECT_THAT(pot,
              HasSubstr("#. Play \"now\"\n#: Canvas/Play\nmsgctxt \"menu\"\nmsgid \"Play\"\nmsgstr \"\"\n"));
  EXPECT_THAT(
      pot, HasSubstr(
               "#: Canvas/Coins\nmsgid \"coins\"\nmsgid_plural \"coins\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n"));
  EXPECT_THAT(pot, HasSubstr("#: Canvas/Greeting\n#: Canvas/Greeting again\nmsgid \"hello\"\n"));
  // A template is a PO file with nothing translated; only its placeholder Plural-Forms is unread.
  Source::PoParse parse = Source::parse_po(pot, "template.pot", "fr");
  ASSERT_EQ(parse.problems.size(), 1u);
  EXPECT_THAT(parse.problems[0].reason, HasSubstr("Plural-Forms"));
  EXPECT_TRUE(parse.translations.empty());
}

TEST_F(Coverage, TheCsvTemplateHasAHeaderAndARowPerPhraseAndCategory) {
  EXPECT_EQ(CsvTemplate(report),
            "phrase,en,fr,fr-CA,en-XA,ru\n"
            "hello,,,,,\n"
            "bye,,,,,\n"
            "coins#one,,,,,\n"
            "coins#few,,,,,\n"
            "coins#many,,,,,\n"
            "coins#other,,,,,\n"
            "menu\x04Play,,,,,\n"
            "ghost,,,,,\n");
}

TEST(CoverageTemplates, ControlCharactersInPhrasesTextsAndNamesStayInsideTheirLines) {
  engine::register_engine_components();
  register_localization_components();
  engine::Scene scene;
  engine::load_scene_text(scene, R"({"objects": [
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
  EXPECT_TRUE(parse.problems.empty()) << parse.problems.front().to_string();
  EXPECT_EQ(CsvTemplate(report), "phrase,en\n\"bell\a,\r\",\n");
}

TEST(CoverageErrors, ASceneWithoutAServiceIsAnError) {
  engine::register_engine_components();
  register_localization_components();
  engine::Scene scene;
  engine::load_scene_text(scene, R"({"objects": [{"name": "Empty"}]})");
  std::string error;
  CoverageReport report = BuildCoverage(scene, error);
  EXPECT_EQ(error, "the scene has no enabled LocalizationService");
  EXPECT_TRUE(report.locales.empty());
}

}  // namespace
