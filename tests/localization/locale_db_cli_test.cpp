// End-to-end runs of the locale-db program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "localization/database/languages_data.h"
#include "localization/database/locales_data.h"
#include "localization/locale_json.h"
#include "tests/support/temp_dir.h"

namespace Brambleworks::Localization {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The status starts at -1, which is also what Exec stores when there is no normal exit to read a
// code from.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Binary mode keeps the bytes as written, for exact comparison. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the built program through the shell, as a user would, with its input and output files in a
// temporary directory that belongs to the test.
class LocaleDbCli : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("SKIMLARK_BUILD_DIR");
    // Without the environment variable the path is relative to the working directory. The
    // assertion below stops a test before its body if the program has not been built.
    program_ = std::filesystem::path(build ? build : "build") / "app" / "locale-db";
    ASSERT_TRUE(std::filesystem::exists(program_)) << program_;
  }

  // Runs the program with `args` (already shell-safe words) and collects its output.
  Outcome Exec(const std::string& args) {
    // The two streams go to separate files so that tests can tell results from error messages;
    // each run overwrites the previous pair. Input comes from /dev/null, so the program cannot
    // wait for a terminal.
    std::string command = program_.string() + " " + args + " >" + (dir_ / "out").string() + " 2>" +
                          (dir_ / "err").string() + " </dev/null";
    Outcome run;
    int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code itself, so the code has to be unpacked.
    // A failed call or an abnormal end becomes -1, which matches no expected status.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(dir_ / "out");
    run.err = ReadFile(dir_ / "err");
    return run;
  }

  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is returned for use in a command.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }

  test_support::TempDir dir_;
  std::filesystem::path program_;
};

// Counts line ends, so empty output has zero lines and a last line without a newline would not
// count.
std::size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST_F(LocaleDbCli, ShowPrintsTheRecordAsJson) {
  // The quotes are for the shell: the name has a space and parentheses. The look-up takes an
  // English name and ignores case.
  Outcome run = Exec("show 'french (CANADA)'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\"name\":\"fr-CA\",\"englishName\":\"French (Canada)\",\"nativeName\":\"français (Canada)\","
            "\"iso\":\"fra\",\"parent\":\"fr\",\"rtl\":false,\"neutral\":false}\n");
  EXPECT_THAT(Exec("show Yi").out, HasSubstr("\"name\":\"yi\""));
}

// Status 1 means a proper command whose name was not found. Status 2 means a command line that
// cannot be accepted: a missing or extra argument, filters that exclude each other, or an unknown
// option or command. An empty expected output matches anything, because every string starts with
// it.
TEST_F(LocaleDbCli, ExitCodes) {
  struct Case {
    const char* args;
    int status;
    const char* out;  // the start of standard output
  } cases[] = {
      {"show xx-YY", 1, ""},
      {"--languages show fr-CA", 1, ""},
      {"--languages show fr", 0, "{\"name\":\"fr\""},
      {"show", 2, ""},
      {"show fr extra", 2, ""},
      {"path az-cyrl-az", 0, "az/az-Cyrl/az-Cyrl-AZ\n"},
      {"path az-Cyrl-AZ --english", 0,
       "Azerbaijani/Azerbaijani (Cyrillic)/Azerbaijani (Cyrillic, Azerbaijan)\n"},
      {"path nowhere", 1, ""},
      {"list --neutral --specific", 2, ""},
      {"list --bogus", 2, ""},
      {"frobnicate", 2, ""},
      {"", 2, ""},
      {"--help", 0, "usage: locale-db"},
      {"show --help", 0, "usage: locale-db [--languages] show NAME"},
      {"list --help", 0, "usage: locale-db [--languages] list"},
      {"path --help", 0, "usage: locale-db [--languages] path"},
      {"validate --help", 0, "usage: locale-db validate"},
      {"export --help", 0, "usage: locale-db [--languages] export"},
  };
  for (const Case& c : cases) {
    Outcome run = Exec(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    EXPECT_THAT(run.out, StartsWith(c.out)) << c.args;
    // A failing run has to explain itself on standard error, under the program's name.
    if (c.status != 0) {
      EXPECT_THAT(run.err, StartsWith("locale-db: ")) << c.args;
    }
  }
}

TEST_F(LocaleDbCli, ListsInSortedOrder) {
  struct Case {
    const char* args;
    std::size_t lines;
    const char* first;
  } cases[] = {
      {"list", 847, "aa\naa-DJ\n"},           {"list --neutral", 278, "aa\naf\n"},
      {"list --specific", 569, "aa-DJ\n"},    {"--languages list", 278, "aa\naf\n"},
      {"--languages list --specific", 0, ""}, {"list --by-english", 847, "Afar\nAfar (Djibouti)\n"},
  };
  // The counts fit together: 278 neutral and 569 specific locales make the 847 of the full list.
  // The languages table has no specific entries, and that empty list still ends with status 0.
  for (const Case& c : cases) {
    Outcome run = Exec(c.args);
    EXPECT_EQ(run.status, 0) << c.args;
    EXPECT_EQ(Lines(run.out), c.lines) << c.args;
    EXPECT_THAT(run.out, StartsWith(c.first)) << c.args;
  }
}

TEST_F(LocaleDbCli, ExportValidatesAndLoadsBackToTheSameRecords) {
  for (const char* table : {"", "--languages "}) {
    Outcome exported = Exec(std::string(table) + "export");
    ASSERT_EQ(exported.status, 0);
    // The table prefix doubles as the selector: an empty string starts with the null character,
    // which is false, and so picks the locales table.
    const std::vector<Locale>& rows =
        *table ? Database::LanguagesData::data() : Database::LocalesData::data();
    // The expected text is built in this process from the same table, so the program may add
    // nothing but the final newline.
    EXPECT_EQ(exported.out, WriteLocalesJson(rows) + "\n");

    Outcome validated = Exec("validate " + Write("table.json", exported.out));
    EXPECT_EQ(validated.status, 0) << validated.out;
    EXPECT_THAT(validated.out, HasSubstr("validation passed."));
    EXPECT_THAT(validated.out, HasSubstr("loaded locale db: " + std::to_string(rows.size()) + " entries"));
  }
}

TEST_F(LocaleDbCli, ValidateReportsFailures) {
  // Each rule fails for its own reason: a and b name each other as parent, which makes a loop, and
  // c-C names zz, which is not in the file. Hence the summary of 2 out of 2.
  Outcome rules = Exec("validate " + Write("rules.json", R"([{"name": "a", "neutral": true, "parent": "b"},
                                                        {"name": "b", "neutral": true, "parent": "a"},
                                                        {"name": "c-C", "parent": "zz"}])"));
  EXPECT_EQ(rules.status, 1);
  EXPECT_THAT(rules.out, HasSubstr("[error] Locale parent loop starting with a\n"));
  EXPECT_THAT(rules.out, HasSubstr("[error] Locale c-C has a non-existing locale as its parent: 'zz'\n"));
  EXPECT_THAT(rules.out, HasSubstr("validation failed (2 of 2 rules failed): "));

  // This is valid JSON but an object where an array is expected, so it fails at loading, before
  // any rule matters.
  Outcome broken = Exec("validate " + Write("broken.json", "{\"name\": \"fr\"}"));
  EXPECT_EQ(broken.status, 1);
  EXPECT_THAT(broken.out, HasSubstr("expected an array of locale records"));

  // A file that cannot be read is reported on standard error, unlike faults in a file's content,
  // which go to standard output.
  Outcome missing = Exec("validate " + (dir_ / "absent.json").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("absent.json"));

  // An empty table breaks no rule, so it passes.
  Outcome empty = Exec("validate " + Write("empty.json", "[]"));
  EXPECT_EQ(empty.status, 0);
}

}  // namespace
}  // namespace Brambleworks::Localization
