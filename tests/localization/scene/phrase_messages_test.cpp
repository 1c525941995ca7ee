// Phrases whose texts are ICU messages: look-ups with arguments through the service and text
// localizers, next to sources whose texts are not messages.
// Messages are formatted by ICU, so only where ICU is built.
#ifdef SKIMLARK_ICU

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "brambleworks/scene/file_translation_source.h"

#include "brambleworks/scene/localizers.h"
#include "brambleworks/scene/register.h"
#include "brambleworks/scene/standalone_translation_source.h"
#include "engine/scene_file.h"
#include "engine/widgets.h"
#include "tests/localization/scene/service_fixture.h"

namespace {

using namespace localization_test;
using Brambleworks::Localization::MessageArgs;
using Brambleworks::Localization::MessageValue;
using Brambleworks::Localization::Localizers::TextLocalizer;
using Brambleworks::Localization::Source::CsvTranslationSource;
using Brambleworks::Localization::Source::PoTranslationSource;
using Brambleworks::Localization::Source::StandaloneTranslationSource;
using Data = StandaloneTranslationSource::TranslationData;
using Pair = StandaloneTranslationSource::StringPair;

// In English a count of 1 picks the form one and 2 picks other; # prints the count in the locale's
// number format.
constexpr char kFound[] = "{player} found {count, plural, one {# coin} other {# coins}}";

// Looks phrases up with arguments while sources of messages and of plain texts can stand side by
// side under one service.
class PhraseMessagesTest : public ServiceTest {
 protected:
  // The object's name matters: the warning about a bad message names its source by it. The
  // messages flag is set for this source alone.
  StandaloneTranslationSource& AddTexts(const char* name, std::vector<Data> list, bool messages) {
    return AddConfigured<StandaloneTranslationSource>(scene.create_object(name), [&](auto& s) {
      s._translationList = std::move(list);
      s._icuMessages = messages;
    });
  }
  // A look-up without a result becomes a visible placeholder, so it cannot be mistaken for an
  // empty text.
  static std::string Message(std::string_view phrase, const MessageArgs& args) {
    return LocalizationService::GetPhraseMessage(phrase, args).value_or("<null>");
  }
};

TEST_F(PhraseMessagesTest, SourcesThatOptInAreFormattedOthersAsToday) {
  AddService();
  AddTexts("Messages",
           {Data("found", {Pair("en", kFound),
                           Pair("fr", "{player} a trouvé {count, plural, one {# pièce} other {# pièces}}")})},
           true);
  AddTexts("Plain", {Data("plain", {Pair("en", "{player} has {0}")}), Data("empty", {Pair("en", "")})},
           false);
  AddConfigured<CsvTranslationSource>(scene.create_object("Csv"), [](CsvTranslationSource& s) {
    // The cell is quoted because the message contains a comma, which would otherwise end the
    // column.
    s._textAsset = {"texts.csv", "phrase,en\nscore,\"Score: {n, number}\"\n", true};
    s._icuMessages = true;
  });
  AddConfigured<PoTranslationSource>(scene.create_object("Po"), [](PoTranslationSource& s) {
    s._textAsset = {"fr.po", "msgid \"score\"\nmsgstr \"Score : {n, number}\"\n", true};
    // The PO text has no header, so _locale assigns it to fr. With the CSV above, score gets its
    // en and fr texts from two sources.
    s._locale = "fr";
    s._icuMessages = true;
  });
  Frame();
  // A source that has not opted in, such as Plain, does not make this false.
  EXPECT_TRUE(LocalizationService::UsesMessages());
  MessageArgs args{{"player", "Ada"}, {"count", 1234}};
  EXPECT_EQ(Message("found", args), "Ada found 1,234 coins");
  EXPECT_EQ(Message("score", {{"n", 1234567}}), "Score: 1,234,567");
  // Not a message: the text as the plain look-up gives it, braces and all.
  EXPECT_EQ(Message("plain", args), "{player} has {0}");
  // An empty text counts as found and comes back as it is, unlike an absent phrase.
  EXPECT_EQ(Message("empty", args), "");
  EXPECT_EQ(Message("absent", args), "Error: phrase 'absent' not found.");

  LocalizationService::CurrentLocale(Named("fr"));
  // French groups digits with U+202F, a narrow no-break space. The escape takes exactly four hex
  // digits, so the 234 after it is ordinary text.
  EXPECT_EQ(Message("found", args), "Ada a trouvé 1\u202f234 pièces");
  EXPECT_EQ(Message("score", {{"n", 1234567}}), "Score : 1\u202f234\u202f567");
  EXPECT_EQ(Message("plain", args), "Error: phrase 'plain has no translation in fr nor its neutral locales.");
  // The error texts above are results of the look-up and must not come with warnings in the log.
  for (const skimlark::LogLine& line : log.lines())
    EXPECT_EQ(line.type, skimlark::LogType::Info) << line.text;
}

TEST_F(PhraseMessagesTest, TheServiceCanDeclareEveryTextAMessage) {
  AddService("Localization", [](LocalizationService& s) { s._icuMessages = true; });
  // The source itself passes false; the service's flag is enough to have its text formatted.
  AddTexts("Plain", {Data("found", {Pair("en", kFound)})}, false);
  Frame();
  EXPECT_EQ(Message("found", {{"player", "Bo"}, {"count", 1}}), "Bo found 1 coin");
}

TEST_F(PhraseMessagesTest, ABadMessageIsReportedOnceAndShownAsTheDefaultLocalesText) {
  AddService();
  // The fr text never closes its plural argument, so it does not parse. The text of broken is
  // already unfinished in en.
  AddTexts(
      "Messages",
      {Data("found", {Pair("en", kFound), Pair("fr", "{player} a trouvé {count, plural, one {# pièce}")}),
       Data("broken", {Pair("en", "{oops")})},
      true);
  Frame();
  LocalizationService::CurrentLocale(Named("fr"));
  MessageArgs args{{"player", "Ada"}, {"count", 2}};
  EXPECT_EQ(Message("found", args), "Ada found 2 coins");
  // The second look-up meets the same bad text and must give the same result without another
  // warning.
  EXPECT_EQ(Message("found", args), "Ada found 2 coins");
  std::vector<std::string> warnings;
  for (const skimlark::LogLine& line : log.take())
    if (line.type == skimlark::LogType::Warning) warnings.push_back(line.text);
  // An ASSERT, because warnings[0] is read next and must exist.
  ASSERT_EQ(warnings.size(), 1u) << "reported once";
  EXPECT_THAT(warnings[0],
              ::testing::HasSubstr("Phrase found in locale fr from source Messages is not an ICU "
                                   "message that formats (U_"));
  // With no default text that formats either: an error text, never the braces.
  LocalizationService::CurrentLocale(Named("en"));
  EXPECT_EQ(Message("broken", args),
            "Error: phrase 'broken' has no ICU message that formats in en nor in the default locale.");
}

TEST_F(PhraseMessagesTest, TextLocalizerFormatsWithItsArgumentsAndCount) {
  AddService();
  AddTexts("Messages",
           {Data("found", {Pair("en", kFound)}),
            Data("turn", {Pair("en", "{0, selectordinal, one {#st} two {#nd} few {#rd} other {#th}} turn")})},
           true);
  // Plain texts have one phrase for each plural form: coins with a count of 2 reads coins#other
  // and puts 2 into {0}.
  AddTexts("Plain",
           {Data("coins#one", {Pair("en", "{0} coin")}), Data("coins#other", {Pair("en", "{0} coins")})},
           false);
  skimlark::Object& object = scene.create_object("Label");
  auto& label = object.add_component<skimlark::Label>();
  auto& localizer = AddConfigured<TextLocalizer>(object, [](TextLocalizer& l) { l._phrase = "found"; });
  localizer.argument("player", std::string("Ada"));
  // The count also fills the named argument {count} of the message; no argument() call supplies
  // it.
  localizer.count(3);
  Frame();
  Frame();
  EXPECT_EQ(label.text, "Ada found 3 coins");
  localizer.argument("player", "Kim");
  localizer.count(1);
  Frame();
  EXPECT_EQ(label.text, "Kim found 1 coin");
  // The count is also the numbered argument {0}.
  localizer.phrase(std::string("turn"));
  // Writing the phrase refreshes at once and keeps the count of 1: selectordinal picks one, so #st
  // gives 1st.
  EXPECT_EQ(label.text, "1st turn");
  // A text that is not a message keeps today's counted look-up.
  localizer.phrase(std::string("coins"));
  localizer.count(2);
  Frame();
  EXPECT_EQ(label.text, "2 coins");
}

// A scene file object whose localizer saves the arguments `arguments`.
std::string Caption(std::string_view arguments) {
  // The arguments are pasted in as JSON, not as a quoted string, so a test can pass a wrong shape.
  // They must still parse as JSON, or the load would fail before reaching the localizer.
  return R"({"name": "Caption", "components": [{"type": "Label", "text": ""},
      {"type": "TextLocalizer", "_phrase": "found", "_arguments": )" +
         std::string(arguments) + "}]}";
}

// That object in a scene file with a CSV source of messages in en and fr.
std::string ArgumentsScene(std::string_view arguments) {
  // The raw string leaves \n and \" to the JSON parser, which turns them into the line break and
  // quotes of the CSV. Those quotes keep the commas of the messages inside their cells.
  return R"({"objects": [
    {"name": "Localization", "components": [
      {"type": "LocalizationService", "_databasePreset": "Languages", "_locales": ["en", "fr"],
       "_defaultLocale": "en", "_currentLocale": "en"},
      {"type": "CsvTranslationSource", "_icuMessages": true, "_textAsset": {"text":
        "phrase,en,fr\nfound,\"{player} found {coins, plural, one {# coin} other {# coins}}\",\"{player} a trouvé {coins, plural, one {# pièce} other {# pièces}}\"\n"}}]},
    {"name": "Caption", "components": [{"type": "Label", "text": ""},
      {"type": "TextLocalizer", "_phrase": "found", "_arguments": )" +
         std::string(arguments) + "}]}]}";
}

TEST_F(PhraseMessagesTest, ALocalizersSavedArgumentsFormatItsTextAndComeBackInADump) {
  // The scene text names components by type, so the types have to be registered before it is
  // loaded.
  skimlark::register_engine_components();
  Brambleworks::Localization::register_localization_components();
  // The message does not use when and ratio; they must not disturb the formatting and have to be
  // kept for the dump.
  skimlark::load_scene_text(scene, ArgumentsScene(R"([{"name": "player", "value": "Ada"},
      {"name": "coins", "value": 1234}, {"name": "when", "value": {"date": 86400000}},
      {"name": "ratio", "value": 0.5}])"));
  const skimlark::Object& caption = *scene.find("Caption");
  const skimlark::Label& label = *caption.get_component<skimlark::Label>();
  Frame();
  EXPECT_EQ(label.text, "Ada found 1,234 coins");
  LocalizationService::CurrentLocale(Named("fr"));
  EXPECT_EQ(label.text, "Ada a trouvé 1\u202f234 pièces");

  // A dump writes them back as they were read, the text copied, the instant still an instant.
  const TextLocalizer copy = *caption.get_component<TextLocalizer>();
  // ordered_json keeps members in the order they are written, so the comparison checks that order
  // as well.
  nlohmann::ordered_json out;
  skimlark::TypeRegistry::instance()
      .find("TextLocalizer")
      ->find_field("_arguments")
      ->write(copy, skimlark::json::Writer(out));
  // The kinds of value survive: 1234 stays an integer, while the instant is written as a
  // floating-point number, 86400000.0.
  EXPECT_EQ(out.dump(), R"([{"name":"player","value":"Ada"},{"name":"coins","value":1234},)"
                        R"({"name":"when","value":{"date":86400000.0}},{"name":"ratio","value":0.5}])");
}

TEST_F(PhraseMessagesTest, AMalformedSavedArgumentFailsTheLoadAtItsPlace) {
  skimlark::register_engine_components();
  Brambleworks::Localization::register_localization_components();
  // The scene has one object, whose component 0 is the Label and component 1 the TextLocalizer;
  // each expected path starts here.
  const std::string at = "$.objects[0].components[1]._arguments";
  // A missing member is reported at the path it would have had, and an unknown one under its own
  // name. An empty name is treated like a missing one.
  const struct {
    const char* arguments;
    std::string path;
    const char* expected;
  } cases[] = {
      {R"({"name": "player"})", at, "an array"},
      {R"([3])", at + "[0]", "a message argument"},
      {R"([{"value": 1}])", at + "[0].name", "the argument's name"},
      {R"([{"name": "", "value": 1}])", at + "[0].name", "the argument's name"},
      {R"([{"name": "a", "value": 1}, {"name": "b"}])", at + "[1].value", "the member is missing"},
      {R"([{"name": "a", "value": true}])", at + "[0].value", "a number, a string or"},
      {R"([{"name": "a", "value": {"date": "today"}}])", at + "[0].value", "a number, a string or"},
      {R"([{"name": "a", "value": 1, "vlaue": 2}])", at + "[0].vlaue", "no unknown member"},
  };
  for (const auto& c : cases) {
    // A new scene for each case keeps anything left by a failed load out of the next one.
    skimlark::Scene fresh;
    try {
      skimlark::load_scene_text(fresh, R"({"objects": [)" + Caption(c.arguments) + "]}", "caption.json");
      // The checks stand in the catch block, so without this line a malformed argument that loads
      // would pass unnoticed.
      ADD_FAILURE() << c.arguments << " loaded";
    } catch (const skimlark::LoadError& e) {
      EXPECT_EQ(e.file(), "caption.json") << c.arguments;
      EXPECT_EQ(e.json_path(), c.path) << c.arguments;
      EXPECT_THAT(e.expected(), ::testing::HasSubstr(c.expected)) << c.arguments;
    }
  }
}

}  // namespace

#endif  // SKIMLARK_ICU
