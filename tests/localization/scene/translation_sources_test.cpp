/*
 * Checks how sources of translated texts feed the localization service, from their saved form to
 * the text a look-up or a label shows. A test fills a source's fields before attaching it; a
 * standalone source registers its texts when attached, a file source when it reads its asset at
 * its first frame. Look-ups then go through the static functions of the service, which fall back
 * from a regional locale to its neutral parent. An edit reaches look-ups at once but listeners two
 * frames later: one for the source to reconnect, one for the service to deliver. The
 * StandaloneSavedForm tests need neither scene nor service.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "brambleworks/scene/file_translation_source.h"
#include "brambleworks/scene/register.h"
#include "brambleworks/scene/standalone_translation_source.h"
#include "engine/scene_file.h"
#include "engine/widgets.h"
#include "tests/localization/scene/service_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace localization_test;
using Brambleworks::Localization::Source::CsvTranslationSource;
using Brambleworks::Localization::Source::FileTranslationSource;
using Brambleworks::Localization::Source::PoTranslationSource;
using Brambleworks::Localization::Source::StandaloneTranslationSource;
using Data = StandaloneTranslationSource::TranslationData;
using Pair = StandaloneTranslationSource::StringPair;

using TranslationSourcesTest = ServiceTest;

// Counts translation deliveries of one phrase.
class Counter : public skimlark::Component {
 public:
  // Counts deliveries, so that a repeated delivery of the same text is noticed as well.
  int calls = 0;
  std::optional<std::string> last;
  void OnChange(const std::string&, const Locale&, const std::optional<std::string>& text) {
    ++calls;
    last = text;
  }
  // The listener is bound to this object's address, so the component has to stay in place while it
  // is subscribed.
  void listen(std::string_view phrase) {
    LocalizationService::AddTranslationChangeListener(
        phrase, LocalizationService::TranslationChangeDelegate::Listener::bind<&Counter::OnChange>(this));
  }
};

TEST(StandaloneSavedForm, AfterLoadRenamesEmptyAndRepeatedNames) {
  StandaloneTranslationSource source;
  // Holds both kinds of unusable name at both levels: "en" and "dup" appear twice, and one locale
  // and one phrase are empty.
  source._translationList = {Data("dup", {Pair("en", "a"), Pair("", "b"), Pair("en", "c")}), Data("dup", {}),
                             Data("", {Pair("fr", "d")})};
  source.on_after_load();
  std::vector<std::string> phrases = source.translations().keys();
  EXPECT_EQ(phrases, (std::vector<std::string>{"dup", "phrase_0", "phrase_1"}));
  // The first "en" keeps its name. The empty second name becomes locale_0 and the repeated third
  // one locale_1, so replaced names are numbered in list order, whatever made them unusable.
  EXPECT_EQ(source.translations().find("dup")->keys(),
            (std::vector<std::string>{"en", "locale_0", "locale_1"}));
  // The renamed pair keeps its text: "c", the second text given for "en", is found under locale_1
  // and does not overwrite "a".
  EXPECT_EQ(*source.GetTranslation("dup", "locale_1"), "c");
  EXPECT_EQ(*source.GetTranslation("phrase_1", "fr"), "d");
}

TEST(StandaloneSavedForm, SaveAndLoadRoundTripKeepsOrder) {
  // "fr" stands before "en" and "hello" before "bye", so a table that sorted its keys would fail
  // the comparison.
  const std::vector<Data> saved = {Data("hello", {Pair("fr", "Bonjour"), Pair("en", "Hello")}),
                                   Data("bye", {Pair("en", "Bye")})};
  StandaloneTranslationSource source;
  source._translationList = saved;
  source.on_after_load();
  // Cleared so that on_before_save() has to rebuild the list from the table that on_after_load()
  // filled.
  source._translationList.clear();
  source.on_before_save();
  EXPECT_EQ(source._translationList, saved);
}

TEST(StandaloneSavedForm, AddAndRemoveOnlyChangeOnDifference) {
  StandaloneTranslationSource source;
  EXPECT_TRUE(source.AddPhrase("p"));
  EXPECT_FALSE(source.AddPhrase("p"));
  // A phrase without texts does not mark the data as changed; the first text added to it does.
  EXPECT_FALSE(source.dataChanged());
  EXPECT_TRUE(source.AddTranslation("p", "en", "x"));
  EXPECT_TRUE(source.dataChanged());
  EXPECT_FALSE(source.AddTranslation("p", "en", "x"));
  // Removal names the text it expects to find, and a different text leaves the pair alone.
  EXPECT_FALSE(source.RemoveTranslation("p", "en", "other text"));
  EXPECT_TRUE(source.RemoveTranslation("p", "en", "x"));
  // Removing its last text leaves the phrase in the table, with no locales under it.
  EXPECT_TRUE(source.translations().contains("p"));
  EXPECT_EQ(source.GetTranslation("p", "en"), nullptr);
}

TEST_F(TranslationSourcesTest, StandaloneSourceRegistersAndRedeliversAChangeOnce) {
  AddService();
  Frame();
  // The listener is in place before a source has the phrase, so the count includes the first
  // delivery.
  auto& counter = scene.create_object("Counter").add_component<Counter>();
  counter.listen("hello");
  auto& source = AddConfigured<StandaloneTranslationSource>(scene.create_object("Texts"), [](auto& s) {
    s._translationList = {Data("hello", {Pair("en", "Hello")})};
  });
  Frame();
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Hello");

  // The pair exists already, so this replaces its text and marks the source as changed.
  source.AddTranslation("hello", "en", "Hi");
  Frame();  // the source reconnects
  Frame();  // the service delivers
  EXPECT_EQ(counter.calls, 2);
  EXPECT_EQ(counter.last, "Hi");
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(counter.calls, 2) << "a change is delivered once, not on every later frame";
  // The mark is cleared once the change is handled; left set, it would make the source reconnect
  // again on later frames.
  EXPECT_FALSE(source.dataChanged());
}

// A removed text is unregistered: its phrase falls back to the neutral parent's text, as any
// missing text does, instead of staying registered and reading as no text.
TEST_F(TranslationSourcesTest, ARemovedTranslationFallsBackToTheNeutralParent) {
  // "fr-CA" is made the current locale with "fr" as its neutral parent, which the fixture already
  // enables.
  AddService("Localization", [](LocalizationService& s) {
    s._locales.push_back(Named("fr-CA"));
    s._currentLocale = Named("fr-CA");
  });
  Frame();
  auto& counter = scene.create_object("Counter").add_component<Counter>();
  counter.listen("hello");
  auto& source = AddConfigured<StandaloneTranslationSource>(scene.create_object("Texts"), [](auto& s) {
    // Both locales have a text, so the first look-up shows that the exact locale wins before the
    // removal exposes the parent's text.
    s._translationList = {Data("hello", {Pair("fr", "Bonjour"), Pair("fr-CA", "Allô")})};
  });
  Frame();
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Allô");
  ASSERT_TRUE(source.RemoveTranslation("hello", "fr-CA", "Allô"));
  // The same two steps as for an edit: the source reconnects, then the service tells the
  // listeners.
  Frame();
  Frame();
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Bonjour");
  EXPECT_EQ(counter.last, "Bonjour") << "the listener hears the fallback";
}

// The service keeps what it resolved for each phrase; every edit of a source, and every source
// added, removed or reloaded, must show in the very next look-up, copied or viewed.
TEST_F(TranslationSourcesTest, LookupsSeeEachChangeOfTheSourcesAtOnce) {
  // "en-GB" has the neutral parent "en", so the texts of the first source are reached through the
  // fallback.
  AddService("Localization", [](LocalizationService& s) { s._locales.push_back(Named("en-GB")); });
  auto& first = AddConfigured<StandaloneTranslationSource>(scene.create_object("First"), [](auto& s) {
    s._translationList = {Data("hello", {Pair("en", "Hello")})};
  });
  Frame();
  LocalizationService::CurrentLocale(Named("en-GB"));
  // Looks a phrase up as a copy and as a view and expects the same answer. The view is used at
  // once, because a later edit can move the text it points to.
  auto both = [](std::string_view phrase) {
    std::optional<std::string> copy = LocalizationService::GetPhraseTranslation(phrase);
    std::optional<std::string_view> view = LocalizationService::GetPhraseTranslationView(phrase);
    EXPECT_EQ(copy, view) << phrase;
    return copy.value_or("<null>");
  };
  EXPECT_EQ(both("hello"), "Hello");
  first.AddTranslation("hello", "en", "Hi");  // in place, before the source reconnects
  EXPECT_EQ(both("hello"), "Hi");
  // Enough phrases to move every text of the source's table.
  for (int i = 0; i < 200; ++i)
    first.AddTranslation("p" + std::to_string(i), "en", "text " + std::to_string(i));
  // The additions can move the text of "hello" in memory. A kept result that still pointed to the
  // old place would show here.
  EXPECT_EQ(both("hello"), "Hi");
  // The new phrases are looked up after a frame, in which the source reconnects with them.
  Frame();
  EXPECT_EQ(both("p150"), "text 150");

  auto& british = AddConfigured<StandaloneTranslationSource>(scene.create_object("British"), [](auto& s) {
    s._translationList = {Data("hello", {Pair("en-GB", "Hello, mate")})};
  });
  // No frame is needed, as a standalone source registers when attached. Its "en-GB" text goes
  // before the "en" text reached by fallback.
  EXPECT_EQ(both("hello"), "Hello, mate");
  auto& csv = AddConfigured<CsvTranslationSource>(scene.create_object("Csv"), [](CsvTranslationSource& s) {
    s._textAsset = {"", "phrase,en-GB\nhello,Cheers\n", true};
  });
  Frame();  // a file source reads its asset at its start
  // British and Csv both offer "hello" in "en-GB"; the one registered later wins.
  EXPECT_EQ(both("hello"), "Cheers");
  // Setting the asset on a started source reads it at once, so no frame stands between this and
  // the look-up.
  csv.textAsset({"", "phrase,en-GB\nhello,Ta\n", true});
  EXPECT_EQ(both("hello"), "Ta");
  // With both "en-GB" texts withdrawn, the look-up falls back to "en" and the edited text of the
  // first source.
  csv.set_enabled(false);
  british.set_enabled(false);
  EXPECT_EQ(both("hello"), "Hi");
  ASSERT_TRUE(first.RemoveTranslation("hello", "en", "Hi"));
  // Two failures are told apart: "hello" is still a known phrase without a text, while "absent"
  // was never registered.
  EXPECT_EQ(both("hello"), "Error: phrase 'hello has no translation in en-GB nor its neutral locales.");
  EXPECT_EQ(both("absent"), "Error: phrase 'absent' not found.");
  first.AddTranslation("absent", "en", "Here");
  // Gives the source the frame it needs to reconnect with its new phrase.
  Frame();
  EXPECT_EQ(both("absent"), "Here");
}

TEST_F(TranslationSourcesTest, DisablingALosingSourceLeavesTheWinner) {
  AddService();
  // The setup lambda runs inside AddConfigured, so capturing the text by reference is enough: it
  // is not kept after the call.
  auto make = [&](const char* name, const char* text) -> StandaloneTranslationSource& {
    return AddConfigured<StandaloneTranslationSource>(
        scene.create_object(name), [&](auto& s) { s._translationList = {Data("p", {Pair("en", text)})}; });
  };
  StandaloneTranslationSource& first = make("First", "one");
  make("Second", "two");
  // Second was registered later and supplies the text. Disabling First must withdraw just its own
  // registration, or "p" would lose a text that belongs to Second.
  first.set_enabled(false);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("p"), "two");
}

TEST_F(TranslationSourcesTest, SourceEnabledBeforeServiceConnectsAtRegistration) {
  AddConfigured<StandaloneTranslationSource>(scene.create_object("Texts"), [](auto& s) {
    s._translationList = {Data("hello", {Pair("en", "Hello")})};
  });
  // Without a service the look-up still returns a text, one that says what is lacking.
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"),
            "Error: no active and enabled Localization instances in scene.");
  // Registering the service connects the sources already enabled, so the next look-up succeeds
  // without a frame.
  AddService();
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Hello");
}

// One phrase in two contexts, from a standalone source and a CSV source, looked up by context; a
// standalone entry saves its context back as it was given.
TEST_F(TranslationSourcesTest, PhrasesAreLookedUpByContext) {
  AddService();
  auto& standalone = AddConfigured<StandaloneTranslationSource>(scene.create_object("Texts"), [](auto& s) {
    // The same phrase appears twice, but with different contexts, so it does not count as repeated
    // and neither entry is renamed.
    s._translationList = {Data("open", {Pair("fr", "Ouvrir")}, "verb"), Data("open", {Pair("fr", "Ouvre")})};
  });
  AddConfigured<CsvTranslationSource>(scene.create_object("Csv"), [](CsvTranslationSource& s) {
    s._textAsset = {"", "phrase,context,fr\nopen,adjective,Ouvert\n", true};
  });
  Frame();
  LocalizationService::CurrentLocale(Named("fr"));
  EXPECT_EQ(LocalizationService::GetPhraseTranslationInContext("verb", "open"), "Ouvrir");
  EXPECT_EQ(LocalizationService::GetPhraseTranslationInContext("adjective", "open"), "Ouvert");
  // An empty context means the entry without one, the same that the plain look-up finds.
  EXPECT_EQ(LocalizationService::GetPhraseTranslationInContext("", "open"), "Ouvre");
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("open"), "Ouvre");
  // An unknown context is an error and does not fall back to the entry without a context.
  EXPECT_THAT(*LocalizationService::GetPhraseTranslationInContext("noun", "open"),
              ::testing::StartsWith("Error"));
  // Taken after the source has loaded, then compared with the list written back from its table. A
  // lost "verb" or a changed order would make the two differ.
  const std::vector<Data> saved = standalone._translationList;
  standalone.on_before_save();
  EXPECT_EQ(standalone._translationList, saved);
}

TEST_F(TranslationSourcesTest, CsvSourceServesDatabaseSpellingsOfItsColumns) {
  // Columns in other spellings: each moves to the database's own name, so "fr-FR" is served
  // for the locale fr-FR itself, not through its parent.
  AddService("Localization", [](LocalizationService& s) { s._locales.push_back(Named("fr-FR")); });
  auto& csv = AddConfigured<CsvTranslationSource>(scene.create_object("Csv"), [](CsvTranslationSource& s) {
    // "FR-fr" differs in letter case and "French" is a language name; the database knows both. It
    // does not know "xx-unknown", which keeps its spelling. The rows end in \r\n, which must not
    // become part of the last cell.
    s._textAsset = {"", "phrase,FR-fr,French,xx-unknown\r\nhello,Salut,Bonjour,?\r\n", true};
  });
  Frame();
  EXPECT_EQ(csv.translations().find("hello")->keys(),
            (std::vector<std::string>{"fr-FR", "fr", "xx-unknown"}));
  LocalizationService::CurrentLocale(Named("fr-FR"));
  // "Salut" is the fr-FR column. An answer of "Bonjour" would mean that the text came through the
  // parent.
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Salut");
  LocalizationService::CurrentLocale(Named("fr"));
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Bonjour");
}

TEST_F(TranslationSourcesTest, CsvColumnsNamingTheSameLocaleLetTheLaterOneWin) {
  struct Case {
    const char* header;
    const char* expected;  // the "fr" text after normalising "first,second"
  };
  // All three headers name "fr" twice. They differ in which column needs renaming, since moving an
  // earlier column onto a name already in use must not overwrite the later text.
  const Case cases[] = {
      {"phrase,French,fr", "second"},  // the later column is already spelt as the database spells it
      {"phrase,fr,French", "second"},
      {"phrase,FR,french", "second"},
  };
  AddService();
  for (const Case& c : cases) {
    auto& csv = AddConfigured<CsvTranslationSource>(scene.create_object("Csv"), [&](CsvTranslationSource& s) {
      s._textAsset = {"", std::string(c.header) + "\nhello,first,second\n", true};
    });
    Frame();
    // The two columns end up as one locale, with no entry left under the other spelling.
    EXPECT_EQ(csv.translations().find("hello")->keys(), (std::vector<std::string>{"fr"})) << c.header;
    EXPECT_EQ(*csv.GetTranslation("hello", "fr"), c.expected) << c.header;
    // Withdraws this source before the next case adds one with the same phrase and locale.
    csv.set_enabled(false);
  }
}

TEST_F(TranslationSourcesTest, WideCsvSourceServesEveryColumnAndLeavesNoPairBehind) {
  // A column for every locale the database knows: each phrase has hundreds of locales.
  std::vector<std::string> names;
  AddService("Localization", [](LocalizationService& s) { s._locales.push_back(Named("zu")); });
  for (const Locale& l : LocalizationService::GetLocaleDatabase()->AllLocalesListByName())
    names.emplace_back(*l.Name());
  std::string text = "phrase";
  for (const std::string& n : names) text += "," + n;
  // A cell holds its phrase and its locale, such as "bye-fr", so a text taken from a wrong row or
  // column is recognised.
  for (const char* phrase : {"hello", "bye"}) {
    text += std::string("\n") + phrase;
    for (const std::string& n : names) text += "," + std::string(phrase) + "-" + n;
  }
  auto& csv = AddConfigured<CsvTranslationSource>(scene.create_object("Csv"), [&](CsvTranslationSource& s) {
    s._textAsset = {"wide.csv", text + "\n", true};
  });
  Frame();
  // Guards the point of the test: with few columns it would pass without covering a wide table.
  ASSERT_GT(names.size(), 800u);
  // "fr" and "ar" are enabled by the fixture and "zu" by the setup above. The loop ends on "zu",
  // which the error text after the withdrawal names.
  for (const char* locale : {"fr", "ar", "zu"}) {
    LocalizationService::CurrentLocale(Named(locale));
    EXPECT_EQ(LocalizationService::GetPhraseTranslation("bye"), std::string("bye-") + locale);
  }
  csv.set_enabled(false);
  // The phrase itself is still known, so the message speaks of a missing translation and not of an
  // unknown phrase.
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("bye"),
            "Error: phrase 'bye has no translation in zu nor its neutral locales.");
}

TEST_F(TranslationSourcesTest, ACsvFileOfManyBadRowsLogsAHundredAndOneSummary) {
  AddService();
  std::string text = "phrase,en\nhello,Hello\n";
  // A row with one cell lacks the "en" column, so these are 1000 bad rows after one good row.
  for (int i = 0; i < 1000; ++i) text += "lone" + std::to_string(i) + "\n";
  AddConfigured<CsvTranslationSource>(scene.create_object("Csv"), [&](CsvTranslationSource& s) {
    s._textAsset = {"bad.csv", text, true};
  });
  // Drops what was logged so far. The source reads its asset in the frame that follows, so its
  // messages are all counted.
  log.take();
  Frame();
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Hello");
  // The summary line also contains "bad.csv:", so it is left out of the count by its wording.
  std::size_t problems = 0;
  for (const auto& line : log.lines())
    if (line.text.find("bad.csv:") != std::string::npos &&
        line.text.find("more problems") == std::string::npos)
      ++problems;
  // 1000 bad rows give 100 single messages, and the summary below accounts for the other 900.
  EXPECT_EQ(problems, 100u);
  EXPECT_TRUE(
      Logged(skimlark::LogType::Warning, "bad.csv: 900 more problems like these were found and not logged"));
}

TEST_F(TranslationSourcesTest, PoSourceReportsBadEntriesWithFileAndLine) {
  AddService();
  AddConfigured<PoTranslationSource>(scene.create_object("Po"), [](PoTranslationSource& s) {
    s._textAsset = {"fr.po", "msgid \"hello\"\nmsgstr \"Bonjour\"\n\nmsgid \"bad\"\nmsgstr \"\\q\"\n", true};
    // The texts are registered for the locale given here; the PO text in this test names none.
    s._locale = "fr";
  });
  Frame();
  LocalizationService::CurrentLocale(Named("fr"));
  // A bad entry costs just itself: the good one before it is still served.
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Bonjour");
  EXPECT_TRUE(Logged(skimlark::LogType::Warning, "fr.po:5: unknown escape \\q; the entry is skipped"));
}

TEST_F(TranslationSourcesTest, WatchedFileReloadsAndKeepsTextsWhenBroken) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the web toolchain's file system cannot set a file's modification time";
#endif
  test_support::TempDir dir;
  std::filesystem::path file = dir / "texts.csv";
  // Replaces the whole file and then sets its time. The calls pass 0, 10 and 20 seconds, so each
  // version is clearly newer than the one before, without waiting.
  auto write = [&](std::string_view text, int seconds_later) {
    std::ofstream(file, std::ios::binary) << text;
    // Give every version its own modification time, whatever the file system's resolution.
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds_later));
  };
  write("phrase,en\nhello,Hello\n", 0);
  // A static flag shared by all file sources, so the test switches it off again at its end.
  FileTranslationSource::watch_files = true;
  AddService();
  AddConfigured<CsvTranslationSource>(scene.create_object("Csv"), [&](CsvTranslationSource& s) {
    // The last field is the path to watch; the text beside it is what the source starts with, the
    // same as the file's first version.
    s._textAsset = {"texts.csv", "phrase,en\nhello,Hello\n", true, file.string()};
  });
  // Runs simulated time at 60 frames a second: 1.5 seconds are 90 frames, however long they really
  // take.
  auto run_seconds = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
  };
  // Lets the source start and see the first version before the file changes.
  run_seconds(1.5f);
  write("phrase,en\nhello,Hi there\n", 10);
  run_seconds(1.5f);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Hi there");
  // The quote is never closed, so the file as a whole cannot be read. The texts of the second
  // version have to survive this.
  write("phrase,en\nhello,\"never closed\n", 20);
  run_seconds(1.5f);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Hi there");
  EXPECT_TRUE(
      Logged(skimlark::LogType::Warning, "texts.csv could not be read; keeping the texts already loaded"));
  FileTranslationSource::watch_files = false;
}

// The reload reads the file the way the scene did: a file swapped for a link out of the scene's
// folder is refused (said once), its texts kept, and a real file put back is read again.
TEST_F(TranslationSourcesTest, WatchedFileSwappedForALinkOutIsRefused) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the web toolchain's file system cannot set a file's modification time";
#endif
  // Makes the component type known by name, so that the scene text below can create it.
  Brambleworks::Localization::register_localization_components();
  test_support::TempDir dir;
  const std::filesystem::path folder = dir / "scene";
  std::filesystem::create_directories(folder);
  std::filesystem::path file = folder / "texts.csv";
  // Sets a file's time relative to now, so the order of versions does not depend on how fast the
  // test runs.
  auto stamp = [](const std::filesystem::path& path, int seconds_later) {
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds_later));
  };
  std::ofstream(file, std::ios::binary) << "phrase,en\nhello,Hello\n";
  std::ofstream(dir / "secret.csv", std::ios::binary) << "phrase,en\nhello,the player's secret\n";
  // Later than the time of texts.csv, so after the swap the path appears to hold a newer version
  // and a reload is attempted.
  stamp(dir / "secret.csv", 30);
  FileTranslationSource::watch_files = true;
  AddService();
  // The last argument is the folder against which "texts.csv" is resolved, and the one that a link
  // must not lead out of.
  skimlark::load_scene_text(scene, R"({"objects": [{"name": "Csv", "components": [
      {"type": "CsvTranslationSource", "_textAsset": {"file": "texts.csv"}}]}]})",
                            "s.json", folder.string());
  auto run_seconds = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
  };
  run_seconds(1.5f);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Hello");
  // The name has to be free first: create_symlink fails if something already stands there.
  std::filesystem::remove(file);
  std::filesystem::create_symlink(dir / "secret.csv", file);
  // More than twice the 1.5 seconds that suffice for a reload elsewhere, so a message repeated at
  // each check would be counted more than once.
  run_seconds(3.5f);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Hello");
  int said = 0;
  for (const auto& line : log.lines())
    if (line.text.find("cannot reread texts.csv (a symbolic link on the way") != std::string::npos) ++said;
  EXPECT_EQ(said, 1);
  // Removes the link and not its target. Writing through the link instead would change secret.csv.
  std::filesystem::remove(file);
  std::ofstream(file, std::ios::binary) << "phrase,en\nhello,Hi again\n";
  // Later than the 30 seconds given to secret.csv, so the restored file is newer than either
  // version before it.
  stamp(file, 60);
  run_seconds(1.5f);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Hi again");
  FileTranslationSource::watch_files = false;
}

TEST_F(TranslationSourcesTest, AFileSourceInASceneFileRegistersItsTextsAtItsFirstFrame) {
  // Both sets are needed: Label is an engine component, while the service, the source and the
  // localizer belong to localization.
  skimlark::register_engine_components();
  Brambleworks::Localization::register_localization_components();
  // The last row, "short", has one cell where the header has two, which gives the message counted
  // at the end. Localization comes first in the scene, so the service is there when the localizer
  // of Caption is enabled.
  skimlark::load_scene_text(scene, R"({"objects": [
    {"name": "Localization", "components": [
      {"type": "LocalizationService", "_databasePreset": "Languages", "_locales": ["en"],
       "_defaultLocale": "en", "_currentLocale": "en"},
      {"type": "CsvTranslationSource", "_textAsset": {"text": "phrase,en\nplay,Play\nshort\n"}}]},
    {"name": "Caption", "components": [{"type": "Label", "text": ""}, {"type": "TextLocalizer", "_phrase": "play"}]},
    {"name": "Hidden", "active": false, "components": [
      {"type": "Label", "text": ""}, {"type": "TextLocalizer", "_phrase": "play"}]}
  ]})");
  const auto& source = *scene.find("Localization")->get_component<CsvTranslationSource>();
  skimlark::Object& hidden = *scene.find_by_path("Hidden");
  const skimlark::Label& caption = *scene.find("Caption")->get_component<skimlark::Label>();
  const skimlark::Label& hidden_caption = *hidden.get_component<skimlark::Label>();
  // Enabled with an empty table: the localizer shows the look-up's not-found text.
  EXPECT_EQ(source.GetTranslation("play", "en"), nullptr);
  EXPECT_EQ(caption.text, "Error: phrase 'play' not found.");
  Frame();
  // In this frame the source reads its text and registers "play", and the localizer replaces the
  // error text in the label.
  EXPECT_EQ(caption.text, "Play");
  EXPECT_EQ(hidden_caption.text, "");  // hidden: not refreshed
  // Activation refreshes the localizer at once, so the next check needs no frame.
  hidden.set_active(true);
  EXPECT_EQ(hidden_caption.text, "Play");  // refreshed when shown
  // The file is read once, so what is wrong with it is told once.
  int told = 0;
  // The comparison yields true or false and adds 1 or 0 to the count.
  for (const skimlark::LogLine& line : log.lines())
    told += line.text.find("the row has 1 cells") != std::string::npos;
  EXPECT_EQ(told, 1);
}

}  // namespace
