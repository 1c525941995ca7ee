// Merging a changed template into translators' PO and CSV files.

#include "brambleworks/scene/catalog_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "brambleworks/core/csv_parser.h"
#include "engine/load_error.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace Brambleworks::Localization {
namespace {

using ::testing::HasSubstr;

// The template after a change of the code: "hello" has a new default text, "bye" and "unused"
// are gone, "coins" (counted) is new, "old" comes back.
constexpr char kTemplate[] = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\n"

#. Hello there
#: /Canvas/Title
msgid "hello"
msgstr ""

#. Keep going
msgid "same"
msgstr ""

#: /Canvas/Coins
msgid "coins"
msgid_plural "coins"
msgstr[0] ""
msgstr[1] ""

msgid "old"
msgstr ""

#. Open
msgctxt "menu"
msgid "open"
msgstr ""

#. Line one
#. line two
msgid "story"
msgstr ""
)";

constexpr char kFrench[] = R"(msgid ""
msgstr ""
"Language: fr\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\n"

# a translator's note
#. Hello
#: /Canvas/Title
msgid "hello"
msgstr "Bonjour"

#. Keep going
msgid "same"
msgstr "Continue"

#. Bye
msgid "bye"
msgstr "Au revoir"

msgid "unused"
msgstr ""

#~ msgid "old"
#~ msgstr "Vieux"

#. Open
msgctxt "menu"
msgid "open"
msgstr "Ouvrir"

#. Line one
#. line two
msgid "story"
msgstr ""
"Ligne un\n"
"ligne deux"
)";

TEST(CatalogMerge, PoFileFollowsTheTemplate) {
  MergeSummary summary;
  std::string merged = MergePo(ReadTemplate(kTemplate, "game.pot"), kFrench, "fr.po", summary);
  EXPECT_EQ(merged, R"(msgid ""
msgstr ""
"Language: fr\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\n"

# a translator's note
#. Hello there
#: /Canvas/Title
#, fuzzy
msgid "hello"
msgstr "Bonjour"

#. Keep going
msgid "same"
msgstr "Continue"

#: /Canvas/Coins
msgid "coins"
msgid_plural "coins"
msgstr[0] ""
msgstr[1] ""

msgid "old"
msgstr "Vieux"

#. Open
msgctxt "menu"
msgid "open"
msgstr "Ouvrir"

#. Line one
#. line two
msgid "story"
msgstr ""
"Ligne un\n"
"ligne deux"

#~ msgid "bye"
#~ msgstr "Au revoir"
)");
  EXPECT_EQ(MergeSummaryText(summary),
            "4 kept, 1 added, 1 fuzzy, 1 obsolete, 1 revived, 1 dropped untranslated");

  // Merging again changes nothing: the fuzzy mark and the obsolete entry stay as they are.
  MergeSummary again;
  EXPECT_EQ(MergePo(ReadTemplate(kTemplate, "game.pot"), merged, "fr.po", again), merged);
  EXPECT_EQ(again.fuzzy + again.added + again.obsolete, 0);
}

// gettext's own tools agree: msgmerge gives the same entries (it cannot know default texts, so
// fuzzy marks are left out of the comparison) and msgfmt -c accepts the result.
TEST(CatalogMerge, GettextAgreesWithThePoMerge) {
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  for (const char* tool : {"/usr/bin/msgmerge", "/usr/bin/msgfmt", "/usr/bin/msgcat"})
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed (gettext)";
  test_support::TempDir dir;
  test_support::write_file(dir / "game.pot", kTemplate);
  test_support::write_file(dir / "theirs.po", kFrench);
  MergeSummary summary;
  test_support::write_file(dir / "ours.po",
                           MergePo(ReadTemplate(kTemplate, "game.pot"), kFrench, "fr.po", summary));

  auto run = [&](std::vector<std::string> argv) {
    test_support::ChildResult r = test_support::run_child(argv, dir.path());
    EXPECT_EQ(r.exit_code, 0) << argv[0] << ": " << r.err;
    return r.out;
  };
  run({"/usr/bin/msgmerge", "--quiet", "--no-fuzzy-matching", "--update", "--backup=off",
       (dir / "theirs.po").string(), (dir / "game.pot").string()});
  // Entries in one order and one layout, without comments and flags.
  auto entries = [&](const std::string& file) {
    std::string text =
        run({"/usr/bin/msgcat", "--sort-output", "--no-wrap", "--no-location", (dir / file).string()});
    std::string kept;
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      std::string line = text.substr(start, end - start);
      if (!line.starts_with("#") || line.starts_with("#~")) kept += line + "\n";
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return kept;
  };
  EXPECT_EQ(entries("ours.po"), entries("theirs.po"));
  run({"/usr/bin/msgfmt", "-c", "-o", "/dev/null", (dir / "ours.po").string()});
}

TEST(CatalogMerge, CsvTableFollowsTheTemplate) {
  constexpr char kTable[] =
      "phrase,en,fr\n"
      "hello,Hello,Bonjour\n"
      "bye,Bye,Au revoir\n"
      "unused,,\n"
      "coins#one,{0} coin,{0} pièce\n";
  std::vector<TemplatePhrase> first = ReadTemplate(kTemplate, "game.pot");
  MergeSummary summary;
  std::string merged = MergeCsv(first, kTable, "texts.csv", summary);
  EXPECT_EQ(merged,
            "phrase,en,fr,#default,#status\n"
            "hello,Hello,Bonjour,Hello there,\n"
            "same,,,Keep going,\n"
            "coins#one,{0} coin,{0} pièce,,\n"
            "coins#many,,,,\n"
            "coins#other,,,,\n"
            "old,,,,\n"
            "menu\x04open,,,Open,\n"
            "story,,,\"Line one\nline two\",\n"
            "bye,Bye,Au revoir,,obsolete\n");
  EXPECT_EQ(MergeSummaryText(summary), "2 kept, 6 added, 0 fuzzy, 1 obsolete, 1 dropped untranslated");

  // The table now knows the default texts: a change of one marks its row fuzzy, and a phrase
  // back in the template leaves the obsolete state.
  std::vector<TemplatePhrase> second = first;
  second[0].default_text = "Hi there";
  second.push_back(TemplatePhrase{"bye", false, "Bye", {}});
  MergeSummary next;
  std::string again = MergeCsv(second, merged, "texts.csv", next);
  EXPECT_THAT(again, HasSubstr("\nhello,Hello,Bonjour,Hi there,fuzzy\n"));
  EXPECT_THAT(again, HasSubstr("\nbye,Bye,Au revoir,Bye,\n"));
  EXPECT_EQ(next.fuzzy, 1);
  EXPECT_EQ(next.revived, 1);

  // A CSV source reads the merged table's texts only: no bookkeeping column, no obsolete row.
  Source::TranslationParse parse = Source::parse_csv_translations(merged, "texts.csv");
  EXPECT_TRUE(parse.problems.empty());
  EXPECT_EQ(parse.translations.keys().size(), 8u);
  EXPECT_FALSE(parse.translations.contains("bye"));
  ASSERT_TRUE(parse.translations.contains("hello"));
  EXPECT_EQ(parse.translations.find("hello")->keys(), (std::vector<std::string>{"en", "fr"}));
}

TEST(CatalogMerge, CsvTemplateGivesPhrasesAndPluralRows) {
  std::vector<TemplatePhrase> phrases =
      ReadTemplate("phrase,de,#default\nhello,,Hello\ncoins#one,,\ncoins#other,,\n", "game.csv");
  ASSERT_EQ(phrases.size(), 2u);
  EXPECT_EQ(phrases[0].key, "hello");
  EXPECT_EQ(phrases[0].default_text, "Hello");
  EXPECT_EQ(phrases[1].key, "coins");
  EXPECT_TRUE(phrases[1].counted);
  MergeSummary summary;
  // A Russian table gets the categories Russian whole numbers use (no "other").
  EXPECT_EQ(MergeCsv(phrases, "phrase,ru\n", "ru.csv", summary),
            "phrase,ru,#default,#status\nhello,,Hello,\ncoins#one,,,\ncoins#few,,,\ncoins#many,,,\n");
}

TEST(CatalogMerge, BadInputNamesFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"msgid \"a\"\nmsgstr \"b\n",
       "fr.po:2: expected a string in quotes (the string is not closed with a double quote)"},
      {"msgid \"a\"\nmsgtxt \"b\"\n", "fr.po:2: expected msgctxt, msgid, msgid_plural, msgstr or a comment"},
      {"\"stray\"\n", "fr.po:1: expected a keyword before this string"},
      {"msgid \"a\"\nmsgid_plural \"a\"\nmsgstr[1] \"x\"\n",
       "fr.po:3: expected msgstr forms numbered 0, 1, ... in order"},
      {"msgstr \"x\"\n", "fr.po:1: expected a msgid before msgstr"},
  };
  for (const Case& c : cases) {
    MergeSummary summary;
    try {
      MergePo({}, c.text, "fr.po", summary);
      ADD_FAILURE() << c.text;
    } catch (const skimlark::LoadError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.text;
    }
  }
  MergeSummary summary;
  EXPECT_THROW(MergeCsv({}, "phrase,fr\nhello,a,b\n", "fr.csv", summary), skimlark::LoadError);
}

}  // namespace
}  // namespace Brambleworks::Localization
