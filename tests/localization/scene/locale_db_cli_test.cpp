// End-to-end runs of the locale-db program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "brambleworks/core/languages_data.h"
#include "brambleworks/core/locale_json.h"
#include "brambleworks/core/locales_data.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace Brambleworks::Localization {
namespace {

using Args = std::vector<std::string>;
using test_support::ChildResult;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The arguments as one line, for failure messages.
std::string Joined(const Args& args) {
  std::string line;
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
  return line;
}

// Starts the built program as a child process for each run. Every test has its own temporary
// directory for input files, so files of the same name in two tests do not meet.
class LocaleDbCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The constant is both the condition and the message: when it is non-null, child processes are
    // not available here and the test body does not run.
    if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
    program_ = test_support::built_program("locale-db");
    // A fatal failure in SetUp keeps the test body from running, so a program that was not built
    // gives one clear message with its path.
    ASSERT_TRUE(std::filesystem::exists(program_)) << program_;
  }

  // Runs the program with `args` (no shell involved) and collects its output.
  ChildResult Exec(Args args) {
    // The program's path goes first, as its argument zero. The list was taken by value, so the
    // caller's copy stays as it was for the failure messages.
    args.insert(args.begin(), program_.string());
    return test_support::run_child(args, dir_.path());
  }

  std::string Write(const std::string& name, const std::string& text) {
    test_support::write_file(dir_ / name, text);
    return (dir_ / name).string();
  }

  test_support::TempDir dir_;
  std::filesystem::path program_;
};

// Counts newline characters, so a last line without one is not counted and empty output gives 0.
std::size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST_F(LocaleDbCli, ShowPrintsTheRecordAsJson) {
  // The record is found by its English name, with case ignored, and printed under its proper name
  // fr-CA.
  ChildResult run = Exec({"show", "french (CANADA)"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\"name\":\"fr-CA\",\"englishName\":\"French (Canada)\",\"nativeName\":\"français (Canada)\","
            "\"iso\":\"fra\",\"parent\":\"fr\",\"rtl\":false,\"neutral\":false}\n");
  // Yi is also the English name of a language with the code ii, yet the record named yi is the one
  // shown.
  EXPECT_THAT(Exec({"show", "Yi"}).out, HasSubstr("\"name\":\"yi\""));
}

// In these cases 0 is success or help, 1 a well-formed request for a locale the chosen table
// lacks, and 2 wrong usage. So fr-CA gives 1 with --languages, while fr gives 0.
TEST_F(LocaleDbCli, ExitCodes) {
  struct Case {
    Args args;
    int status;
    const char* out;  // the start of standard output
  } cases[] = {
      {{"show", "xx-YY"}, 1, ""},
      {{"--languages", "show", "fr-CA"}, 1, ""},
      {{"--languages", "show", "fr"}, 0, "{\"name\":\"fr\""},
      {{"show"}, 2, ""},
      {{"show", "fr", "extra"}, 2, ""},
      {{"path", "az-cyrl-az"}, 0, "az/az-Cyrl/az-Cyrl-AZ\n"},
      {{"path", "az-Cyrl-AZ", "--english"},
       0,
       "Azerbaijani/Azerbaijani (Cyrillic)/Azerbaijani (Cyrillic, Azerbaijan)\n"},
      {{"path", "nowhere"}, 1, ""},
      {{"list", "--neutral", "--specific"}, 2, ""},
      {{"list", "--bogus"}, 2, ""},
      {{"frobnicate"}, 2, ""},
      {{}, 2, ""},
      {{"--help"}, 0, "usage: locale-db"},
      {{"show", "--help"}, 0, "usage: locale-db [--languages] show NAME"},
      {{"list", "--help"}, 0, "usage: locale-db [--languages] list"},
      {{"path", "--help"}, 0, "usage: locale-db [--languages] path"},
      {{"validate", "--help"}, 0, "usage: locale-db validate"},
      {{"export", "--help"}, 0, "usage: locale-db [--languages] export"},
  };
  for (const Case& c : cases) {
    ChildResult run = Exec(c.args);
    EXPECT_EQ(run.exit_code, c.status) << Joined(c.args) << "\n" << run.err;
    // An empty expected text matches whatever is printed, so the failing rows are judged by exit
    // code and error output.
    EXPECT_THAT(run.out, StartsWith(c.out)) << Joined(c.args);
    if (c.status != 0) {
      EXPECT_THAT(run.err, StartsWith("locale-db: ")) << Joined(c.args);
    }
  }
}

TEST_F(LocaleDbCli, PluralPrintsTheCategoryOrTheLocalesCategories) {
  // With a number the category is printed: 21 is "one" in Russian, and -3 is "few" because the
  // sign is ignored. Without a number, each category of the locale is listed with a sample number.
  // Fractions, exponents and a value too large for 64 bits are usage errors, 2, while an unknown
  // locale is 1.
  struct Case {
    Args args;
    int status;
    const char* out;
  } cases[] = {
      {{"plural", "ru", "21"}, 0, "one\n"},
      {{"plural", "Russian", "-3"}, 0, "few\n"},
      {{"plural", "pl-PL", "5"}, 0, "many\n"},
      {{"plural", "ja", "1"}, 0, "other\n"},
      {{"plural", "ar"}, 0, "zero 0\none 1\ntwo 2\nfew 3\nmany 11\nother 100\n"},
      {{"plural", "fr"}, 0, "one 0\nmany 1000000\nother 2\n"},
      {{"plural", "xx-YY", "1"}, 1, ""},
      {{"plural", "fr", "1.5"}, 2, ""},
      {{"plural", "fr", "1e3"}, 2, ""},
      {{"plural", "fr", "99999999999999999999"}, 2, ""},
      {{"plural"}, 2, ""},
      {{"plural", "fr", "1", "2"}, 2, ""},
      {{"plural", "--help"}, 0, "usage: locale-db [--languages] plural NAME [N]"},
  };
  for (const Case& c : cases) {
    ChildResult run = Exec(c.args);
    EXPECT_EQ(run.exit_code, c.status) << Joined(c.args) << "\n" << run.err;
    EXPECT_THAT(run.out, StartsWith(c.out)) << Joined(c.args);
  }
}

TEST_F(LocaleDbCli, CoverageReportsTheDemoSceneAndFailsOnAMissingPhrase) {
  // Made absolute here, so the path names the same file whatever directory the child runs in.
  std::string demo = std::filesystem::absolute("assets/scenes/localization_demo.json").string();
  ChildResult report = Exec({"coverage", demo});
  EXPECT_EQ(report.exit_code, 0) << report.err;
  EXPECT_THAT(report.out, StartsWith("6 phrases used, 8 locales enabled, default en\n"));
  // The status line's patterns are looked up by code, which coverage does not see.
  EXPECT_THAT(report.out, HasSubstr("\nunused phrases: locale-parent locale-shown\n"));
  // Unused phrases are part of the report on standard output; they neither write to the error
  // output nor change the exit code.
  EXPECT_EQ(report.err, "");
  EXPECT_THAT(Exec({"coverage", demo, "--json"}).out,
              StartsWith("{\"default\":\"en\",\"used\":[{\"phrase\":\"title\""));
  EXPECT_THAT(Exec({"coverage", demo, "--csv"}).out,
              StartsWith("phrase,en,fr,de,es,ar,he,en-XA,ar-XB\ntitle,,,,,,,,\n"));
  EXPECT_THAT(Exec({"coverage", demo, "--pot"}).out,
              HasSubstr("#: Canvas/Greeting\nmsgid \"greeting\"\nmsgstr \"\"\n"));

  // The phrase hi is used by a label, but no source in the scene has it, so it counts as missing
  // even for the current locale.
  std::string missing = Write("missing.json", R"({"objects": [
    {"name": "L", "components": [{"type": "LocalizationService", "_databasePreset": "Locales",
      "_locales": ["en", "de"], "_defaultLocale": "de", "_currentLocale": "en"}]},
    {"name": "Hi", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "hi"}]}]})");
  ChildResult failed = Exec({"coverage", missing});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_THAT(failed.out,
              HasSubstr("en        0.0% translated: 0 own, 0 through a parent, 1 missing\n  missing hi\n"));
  // The same scene exits with 0 here: writing a template does not fail on missing phrases.
  EXPECT_EQ(Exec({"coverage", missing, "--pot"}).exit_code, 0);

  // A text only the default locale has covers no other locale: a player in de would see an
  // error text. en-GB has it through its neutral parent.
  std::string onlyDefault = Write("only-default.json", R"({"objects": [
    {"name": "L", "components": [{"type": "LocalizationService", "_databasePreset": "Locales",
      "_locales": ["en", "de", "en-GB"], "_defaultLocale": "en", "_currentLocale": "en"}]},
    {"name": "T", "components": [{"type": "StandaloneTranslationSource", "_translationList": [
      {"phrase": "hello", "translations": [{"locale": "en", "translation": "Hello"}]}]}]},
    {"name": "Hi", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "hello"}]}]})");
  ChildResult gate = Exec({"coverage", onlyDefault});
  EXPECT_EQ(gate.exit_code, 1);
  // The missing phrase is shown with its default text, which the earlier scene had none of to
  // show.
  EXPECT_THAT(gate.out, HasSubstr("de        0.0% translated: 0 own, 0 through a parent, 1 missing\n"
                                  "  missing hello (en: \"Hello\")\n"));
  // The percentage counts a locale's own texts: the one text en-GB gets from en leaves it at 0.0%,
  // yet nothing is missing. The exit code of 1 comes from de.
  EXPECT_THAT(gate.out, HasSubstr("en-GB     0.0% translated: 0 own, 1 through a parent, 0 missing\n"));

  struct Case {
    Args args;
    const char* err;
  } errors[] = {
      {{"coverage", (dir_ / "absent.json").string()}, "expected a readable scene file"},
      {{"coverage", Write("empty.json", R"({"objects": []})")},
       "the scene has no enabled LocalizationService"},
      {{"coverage", demo, "--json", "--pot"}, "coverage takes one of --json, --pot and --csv"},
      {{"coverage"}, "coverage takes 1 argument"},
  };
  // An unusable scene or wrong usage exits with 2, which keeps it apart from the 1 given for a
  // missing phrase.
  for (const Case& c : errors) {
    ChildResult run = Exec(c.args);
    EXPECT_EQ(run.exit_code, 2) << Joined(c.args);
    EXPECT_THAT(run.err, HasSubstr(c.err)) << Joined(c.args);
  }
  EXPECT_THAT(Exec({"coverage", "--help"}).out, StartsWith("usage: locale-db coverage SCENE.json"));
}

// The translator's loop: a template from a scene and a C++ source, merged into a PO file and a
// CSV table in place.
TEST_F(LocaleDbCli, ExtractThenMergeUpdatesFilesInPlace) {
  std::string scene = Write("scene.json", R"({"objects": [
    {"name": "L", "components": [{"type": "LocalizationService", "_databasePreset": "Locales",
      "_locales": ["en", "de"], "_defaultLocale": "en", "_currentLocale": "en"}]},
    {"name": "S", "components": [{"type": "StandaloneTranslationSource", "_translationList": [
      {"phrase": "hi", "translations": [{"locale": "en", "translation": "Hi"}]}]}]},
    {"name": "Hi", "components": [{"type": "Label"}, {"type": "TextLocalizer", "_phrase": "hi"}]}]})");
  std::string code = Write("menu.cpp",
                           "auto t = LocalizationService::GetPhraseTranslation(\"hi\");\n"
                           "auto c = MarkPhrase(\"color_red\");\n");
  ChildResult pot = Exec({"extract", scene, code});
  ASSERT_EQ(pot.exit_code, 0) << pot.err;
  // One entry gathers both uses of hi: "#. Hi" is the default locale's text, the first "#:" names
  // the scene object, and the second gives the source file and line.
  EXPECT_THAT(pot.out, HasSubstr("#. Hi\n#: Hi\n#: " + code + ":1\nmsgid \"hi\"\nmsgstr \"\"\n"));
  EXPECT_THAT(pot.out, HasSubstr("#: " + code + ":2\nmsgid \"color_red\"\n"));
  // Without the C++ file color_red is absent, and the table has an empty cell for each enabled
  // locale.
  EXPECT_THAT(Exec({"extract", scene, "--csv"}).out, StartsWith("phrase,en,de\nhi,,\n"));
  std::string pot_file = Write("game.pot", pot.out);

  std::string po = Write("de.po",
                         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                         "msgid \"bye\"\nmsgstr \"Tschüss\"\n");
  std::string csv = Write("de.csv", "phrase,de\nhi,Hallo\n");
  // The first argument is the template; the files after it are rewritten in place.
  ChildResult merged = Exec({"merge", pot_file, po, csv});
  EXPECT_EQ(merged.exit_code, 0) << merged.err;
  // The template holds hi and color_red. The PO file had just bye, so both are added and bye
  // becomes obsolete; its header entry is not counted. The table already had hi, so one is kept
  // and one added.
  EXPECT_EQ(merged.out, po + ": 0 kept, 2 added, 0 fuzzy, 1 obsolete\n" + csv +
                            ": 1 kept, 1 added, 0 fuzzy, 0 obsolete\n");
  // An obsolete entry is commented out with its translation instead of being deleted.
  EXPECT_THAT(test_support::read_file(po), HasSubstr("\n#~ msgid \"bye\"\n#~ msgstr \"Tschüss\"\n"));
  // The merge adds the two # columns. The default text of hi comes from the template, while
  // color_red has none, so its cells stay empty.
  EXPECT_EQ(test_support::read_file(csv), "phrase,de,#default,#status\nhi,Hallo,Hi,\ncolor_red,,,\n");

  // A file that cannot be read fails alone; the others are merged.
  std::string bad = Write("bad.po", "msgid \"x\"\nmsgstr oops\n");
  // The good table comes last, so its result shows that the run went on after two failures. It now
  // keeps 2, since the first merge added color_red to it.
  ChildResult partly = Exec({"merge", pot_file, bad, (dir_ / "absent.po").string(), csv});
  EXPECT_EQ(partly.exit_code, 1);
  EXPECT_THAT(partly.err, HasSubstr(bad + ":2: expected a string in quotes"));
  EXPECT_THAT(partly.out, HasSubstr(csv + ": 2 kept"));
  // The file that could not be parsed keeps its exact contents.
  EXPECT_EQ(test_support::read_file(bad), "msgid \"x\"\nmsgstr oops\n");
  EXPECT_THAT(Exec({"merge", pot_file}).err, HasSubstr("merge takes at least 2 arguments"));
  EXPECT_THAT(Exec({"extract"}).err, HasSubstr("extract takes at least 1 argument"));
}

TEST_F(LocaleDbCli, ListsInSortedOrder) {
  struct Case {
    Args args;
    std::size_t lines;
    const char* first;
  } cases[] = {
      {{"list"}, 847, "aa\naa-DJ\n"},
      {{"list", "--neutral"}, 278, "aa\naf\n"},
      {{"list", "--specific"}, 569, "aa-DJ\n"},
      {{"--languages", "list"}, 278, "aa\naf\n"},
      {{"--languages", "list", "--specific"}, 0, ""},
      {{"list", "--by-english"}, 847, "Afar\nAfar (Djibouti)\n"},
  };
  // Each record takes one line, so the line count is the number of records: 278 neutral and 569
  // specific make up the 847 of the full list. The languages table has no specific ones, and that
  // empty list is still a success. These counts change with the data tables.
  for (const Case& c : cases) {
    ChildResult run = Exec(c.args);
    EXPECT_EQ(run.exit_code, 0) << Joined(c.args);
    EXPECT_EQ(Lines(run.out), c.lines) << Joined(c.args);
    EXPECT_THAT(run.out, StartsWith(c.first)) << Joined(c.args);
  }
}

TEST_F(LocaleDbCli, ExportValidatesAndLoadsBackToTheSameRecords) {
  for (const std::string table : {"", "--languages"}) {
    // The empty string stands for the default table, for which no option is passed at all.
    ChildResult exported = Exec(table.empty() ? Args{"export"} : Args{table, "export"});
    ASSERT_EQ(exported.exit_code, 0);
    const std::vector<Locale>& rows =
        !table.empty() ? Database::LanguagesData::data() : Database::LocalesData::data();
    // Compared with the table linked into the test itself; the program adds a final newline that
    // the writer does not.
    EXPECT_EQ(exported.out, WriteLocalesJson(rows) + "\n");

    ChildResult validated = Exec({"validate", Write("table.json", exported.out)});
    EXPECT_EQ(validated.exit_code, 0) << validated.out;
    EXPECT_THAT(validated.out, HasSubstr("validation passed."));
    EXPECT_THAT(validated.out, HasSubstr("loaded locale db: " + std::to_string(rows.size()) + " entries"));
  }
}

TEST_F(LocaleDbCli, ValidateReportsFailures) {
  // Breaks both rules at once: a and b are each other's parent, and zz does not exist. Both are
  // reported, so the first failure does not stop the second check.
  ChildResult rules = Exec({"validate", Write("rules.json", R"([{"name": "a", "neutral": true, "parent": "b"},
                                                        {"name": "b", "neutral": true, "parent": "a"},
                                                        {"name": "c-C", "parent": "zz"}])")});
  EXPECT_EQ(rules.exit_code, 1);
  EXPECT_THAT(rules.err, HasSubstr("[error] Locale parent loop starting with a\n"));
  EXPECT_THAT(rules.err, HasSubstr("[error] Locale c-C has a non-existing locale as its parent: 'zz'\n"));
  EXPECT_THAT(rules.err, HasSubstr("validation failed (2 of 2 rules failed): "));
  // Rule errors go to the error output alone.
  EXPECT_THAT(rules.out, Not(HasSubstr("[error]")));

  // Valid JSON with an object at the top where an array of records is expected.
  ChildResult broken = Exec({"validate", Write("broken.json", "{\"name\": \"fr\"}")});
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_THAT(broken.err, HasSubstr("expected an array of locale records"));

  ChildResult missing = Exec({"validate", (dir_ / "absent.json").string()});
  // An absent file gives 1 here, unlike coverage, where an unreadable scene gives 2.
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_THAT(missing.err, HasSubstr("absent.json"));

  ChildResult empty = Exec({"validate", Write("empty.json", "[]")});
  // A table without records breaks no rule and passes.
  EXPECT_EQ(empty.exit_code, 0);
}

}  // namespace
}  // namespace Brambleworks::Localization
