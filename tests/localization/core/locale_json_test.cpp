/*
 * Checks the way between JSON text and locale records: ReadLocalesJson parses text into records,
 * the writers turn records back into text, and LoadFromJson reads, fills and validates a database
 * in one call. Its two kinds of failure end differently: text that can't be read leaves the
 * database unloaded and open to another load, while records that break a rule leave it loaded and
 * empty. Many tests compare captured log lines, so the LogCapture has to exist before the load in
 * question. Two tests also run over an external suite of JSON files and skip that part where its
 * directory is absent.
 */
#include "brambleworks/core/locale_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "brambleworks/core/locale_database.h"
#include "brambleworks/core/locales_data.h"
#include "engine/log.h"
#include "tests/localization/test_helpers.h"

namespace Brambleworks::Localization {
namespace {

using localization_test::Logged;
using localization_test::Messages;
using skimlark::LogType;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A known good table of two records that passes validation, since fr-CA names fr as its parent.
// The member "comment" belongs to no record field and has to be passed over.
constexpr char kFrench[] = R"json([
  {"name": "fr", "englishName": "French", "nativeName": "français", "iso": "fra", "parent": "", "rtl": false,
   "neutral": true, "comment": "ignored"},
  {"name": "fr-CA", "englishName": "French (Canada)", "nativeName": "français (Canada)", "iso": "fra",
   "parent": "fr", "rtl": false, "neutral": false}
])json";

TEST(LocaleJson, NameOnlyRecordHasNullTextsAndFailsValidation) {
  std::vector<Locale> read;
  std::string error;
  ASSERT_TRUE(ReadLocalesJson(R"([{"name": "xx"}])", read, error)) << error;
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Name(), "xx");
  // Texts that are absent read as null, not as empty, and absent flags read as false.
  EXPECT_FALSE(read[0].EnglishName() || read[0].NativeName() || read[0].Iso() || read[0].Parent());
  EXPECT_FALSE(read[0].IsNeutral() || read[0].IsRTL());

  skimlark::LogCapture capture;
  LocaleDatabase db;
  // With no "neutral" member xx counts as a specific locale, and it has no parent, so it reads
  // well but breaks the parent rule.
  db.LoadFromJson(R"([{"name": "xx"}])");
  EXPECT_TRUE(db.loaded());
  EXPECT_EQ(db.Count(), 0u);
  EXPECT_THAT(Messages(capture, LogType::Error),
              ElementsAre("Locale xx is not neutral but doesn't have a parent.",
                          EndsWith("validation failed (1 of 2 rules failed): Some locales don't have valid "
                                   "neutral parents.\n")));
  // The closing line is logged after validation has cleared the table, so it reports 0 entries and
  // not the one record that was read.
  EXPECT_THAT(Messages(capture, LogType::Info), ElementsAre(EndsWith("loaded locale db: 0 entries\n[]")));
}

TEST(LocaleJson, LoadsNeutralAndSpecificRecords) {
  skimlark::LogCapture capture;
  LocaleDatabase db;
  db.LoadFromJson(kFrench);
  EXPECT_TRUE(db.loaded());
  EXPECT_EQ(db["French (Canada)"].Parent(), "fr");
  EXPECT_EQ(db["fr"].NativeName(), "français");
  EXPECT_THAT(
      Messages(capture, LogType::Info),
      ElementsAre(EndsWith("validation passed."), EndsWith("loaded locale db: 2 entries\n[fr, fr-CA]")));
}

// A loaded record reads its texts from the database's storage until it first needs them; copies
// of it, whether made before or after that read and by construction, assignment or a vector's
// growth, keep every text (null and empty apart) after the database is gone.
TEST(LocaleJson, CopiesOfLoadedRecordsOutliveTheDatabase) {
  // Declared outside the block below, so that these copies are still there when the database is
  // destroyed at its end.
  Locale constructed, assigned, movedInto;
  std::vector<Locale> copies;
  {
    auto db = std::make_unique<LocaleDatabase>();
    db->LoadFromJson(R"json([
      {"name": "fr", "englishName": "French", "nativeName": "français", "neutral": true, "parent": ""},
      {"name": "fr-CA", "englishName": "French (Canada)", "nativeName": "français (Canada)", "iso": "fra",
       "parent": "fr"}
    ])json");
    ASSERT_EQ(db->Count(), 2u);
    // This makes fr the record whose texts were read before copying; fr-CA stays unread until its
    // copies are made. The two loops after the block check one kind each.
    EXPECT_EQ((*db)["fr"].NativeName(), "français");  // read in place before the copies
    Locale fromRead((*db)["fr"]);
    constructed = fromRead;
    const Locale& unread = (*db)["fr-CA"];
    assigned = unread;
    // Copies into a temporary first, then assigns from that temporary, which is the move path.
    movedInto = Locale(unread);
    // Odd positions hold fr and even ones fr-CA, which is why copies[1] is checked with the first
    // group and copies[0] and copies[18] with the second. Nothing is reserved, so the vector has
    // to grow and relocate earlier copies.
    for (int i = 0; i < 20; ++i) copies.push_back(i % 2 ? (*db)["fr"] : (*db)["fr-CA"]);
    EXPECT_EQ(db->AllLocalesListByEnglishName().size(), 2u);
  }
  for (const Locale* record : {&constructed, &copies[1]}) {
    EXPECT_EQ(record->Name(), "fr");
    EXPECT_EQ(record->NativeName(), "français");
    EXPECT_EQ(record->Parent(), "");  // empty, not null
    EXPECT_FALSE(record->Iso());      // null
    EXPECT_TRUE(record->IsNeutral());
  }
  for (const Locale* record : {&assigned, &movedInto, &copies[0], &copies[18]}) {
    EXPECT_EQ(record->Name(), "fr-CA");
    EXPECT_EQ(record->EnglishName(), "French (Canada)");
    EXPECT_EQ(record->Iso(), "fra");
    EXPECT_EQ(record->Parent(), "fr");
    EXPECT_FALSE(record->IsNeutral());
  }
}

TEST(LocaleJson, SecondLoadIsRefusedAndReportsTheOldCount) {
  LocaleDatabase db;
  db.LoadFromJson(kFrench);
  // Created after the first load, so only the refused load's lines are compared.
  skimlark::LogCapture capture;
  db.LoadFromJson(R"([{"name": "de", "englishName": "German", "neutral": true}])");
  EXPECT_FALSE(db.ContainsLocale("de"));
  // A refused load still logs the closing line, and its count and names are those of the table
  // already there: de was readable but is not added.
  EXPECT_THAT(
      Messages(capture, LogType::Info),
      ElementsAre(EndsWith("db already loaded with 2 entries. LocaleDatabases are immutable once loaded."),
                  EndsWith("loaded locale db: 2 entries\n[fr, fr-CA]")));
}

TEST(LocaleJson, EmptyArrayValidatesToAnEmptyLoadedDatabase) {
  skimlark::LogCapture capture;
  LocaleDatabase db;
  // An array without records is a valid table: no record can break a rule, so validation passes
  // and the database counts as loaded.
  db.LoadFromJson(" [ ] ");
  EXPECT_TRUE(db.loaded());
  EXPECT_EQ(db.Count(), 0u);
  EXPECT_THAT(Messages(capture, LogType::Info),
              ElementsAre(EndsWith("validation passed."), EndsWith("loaded locale db: 0 entries\n[]")));
}

TEST(LocaleJson, UnreadableTextIsReportedAndLeavesDatabaseUnloaded) {
  struct Case {
    const char* json;
    const char* error;  // the end of the error line
  } cases[] = {
      {"", ""},
      {"[{\"name\": \"fr\"", ""},
      {"[{\"name\": \"fr\",}]", ""},
      {"null", "line 1, column 1: expected an array of locale records, found null"},
      {"\n  {\"name\": \"fr\"}", "line 2, column 3: expected an array of locale records, found an object"},
      {"42", "line 1, column 1: expected an array of locale records, found a number"},
      {"[{\"name\": \"fr\"}, 1]", "$[1]: expected an object, found a number"},
      {"[null]", "$[0]: expected an object, found null"},
      {"[{\"name\": 5}]", "$[0].name: expected a string, found a number"},
      {"[{\"name\": \"fr\", \"rtl\": \"yes\"}]", "$[0].rtl: expected true or false, found a string"},
      {"[{\"name\": \"fr\", \"parent\": [\"x\"]}]", "$[0].parent: expected a string, found an array"},
  };
  for (const Case& c : cases) {
    skimlark::LogCapture capture;
    // A new database and capture for each text keep one refusal from showing in the next case.
    LocaleDatabase db;
    db.LoadFromJson(c.json);
    EXPECT_FALSE(db.loaded()) << c.json;
    EXPECT_EQ(db.Count(), 0u) << c.json;
    std::vector<std::string> errors = Messages(capture, LogType::Error);
    ASSERT_EQ(errors.size(), 1u) << c.json;
    EXPECT_THAT(errors[0], HasSubstr("cannot load locale db from JSON: ")) << c.json;
    EXPECT_THAT(errors[0], EndsWith(c.error)) << c.json;
    // Unreadable text ends the load before validation and before the closing line, so nothing is
    // logged at Info level.
    EXPECT_THAT(Messages(capture, LogType::Info), IsEmpty()) << c.json;

    // Not loaded, so a good text still fills it.
    db.LoadFromJson(kFrench);
    EXPECT_EQ(db.Count(), 2u) << c.json;
  }
}

TEST(LocaleJson, ParseFailureNamesLineAndColumn) {
  skimlark::LogCapture capture;
  LocaleDatabase db;
  // The unquoted fr makes this a syntax error. Only the presence of a line and a column is
  // checked, not their numbers.
  db.LoadFromJson("[\n  {\"name\": fr}\n]");
  std::vector<std::string> errors = Messages(capture, LogType::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("line "));
  EXPECT_THAT(errors[0], HasSubstr("column "));
}

TEST(LocaleJson, NullMembersReadAsAbsent) {
  std::vector<Locale> read;
  std::string error;
  ASSERT_TRUE(
      ReadLocalesJson(R"([{"name": null, "englishName": "X", "rtl": null, "neutral": true}])", read, error));
  // An explicit null is treated like an absent member: null for a text, false for a flag. Any
  // other wrong type is an error, as the cases above show.
  EXPECT_EQ(read[0].Name(), std::nullopt);
  EXPECT_EQ(read[0].EnglishName(), "X");
  EXPECT_FALSE(read[0].IsRTL());
  EXPECT_TRUE(read[0].IsNeutral());
}

TEST(LocaleJson, WriterKeepsNullsAndEscapesAndReadsBack) {
  // The first record mixes a quote, a backslash, a newline, non-ASCII text and "{0}", which has to
  // come through as plain text and not as a format placeholder. It also has a null parent beside
  // an empty iso. The constructor takes neutral, parent, iso, rtl, while the JSON is written as
  // iso, parent, rtl, neutral.
  std::vector<Locale> locales = {
      Locale("q\"uote", "Back\\slash {0}", "\u05d0\n", true, std::nullopt, "", true),
      Locale(std::nullopt, std::nullopt, std::nullopt, false, "p", std::nullopt, false),
  };
  std::string json = WriteLocalesJson(locales, -1);
  // Null texts are written as null members and not left out, so the reader gets back null and not
  // empty.
  EXPECT_EQ(
      WriteLocaleJson(locales[1]),
      R"({"name":null,"englishName":null,"nativeName":null,"iso":null,"parent":"p","rtl":false,"neutral":false})");

  std::vector<Locale> read;
  std::string error;
  ASSERT_TRUE(ReadLocalesJson(json, read, error)) << error;
  ASSERT_EQ(read.size(), 2u);
  // SameRecord is needed because Locale's own equality looks at the name alone and would miss a
  // lost text or flag.
  for (std::size_t i = 0; i < read.size(); ++i)
    EXPECT_TRUE(localization_test::SameRecord(read[i], locales[i])) << i;
}

// Every file of the JSON test suite, when present beside the project: no input may crash a load,
// and whatever is rejected leaves the database unloaded.
TEST(LocaleJson, SurvivesTheJsonTestSuite) {
  // Relative to the working directory of the test run, not to this source file.
  std::filesystem::path suite = "../shared/testdata/json-test-suite/test_parsing";
  if (!std::filesystem::is_directory(suite)) GTEST_SKIP() << "no " << suite;
  skimlark::LogCapture capture;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(suite)) {
    // Binary mode hands the bytes to the parser as they are, without newline translation.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    LocaleDatabase db;
    db.LoadFromJson(text.str());
    // A rejected load logs its error last, so the last captured line tells the verdict. The
    // emptiness check has to come first, as back() on an empty container is undefined.
    bool rejected = !capture.lines().empty() &&
                    capture.lines().back().text.find("cannot load locale db from JSON") != std::string::npos;
    if (rejected) {
      EXPECT_FALSE(db.loaded()) << entry.path();
    }
    // The next file must be judged by its own lines only, so the captured ones are taken out here.
    capture.take();
    ++files;
  }
  // Keeps the test from passing on a directory that is there but nearly empty.
  EXPECT_GT(files, 100);
}

// The reading takes a text when it is valid JSON and every record well-formed, and says why
// otherwise.
TEST(LocaleJson, ReadingTakesWellFormedTablesOnly) {
  // Besides returning the verdict, this checks that the result and the message agree: a text is
  // taken exactly when error stays empty.
  auto taken = [](const std::string& text, const std::string& what) {
    std::vector<Locale> read;
    std::string error;
    const bool valid = ReadLocalesJson(text, read, error);
    EXPECT_EQ(valid, error.empty()) << what << ": " << error;
    return valid;
  };
  // Builds balanced empty arrays: nested(3) gives [[[]]].
  auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // Members that no field uses are still checked as JSON, so "1." and "nul" under "x" are refused.
  // A repeated member is allowed, but each occurrence is checked: the second "rtl" with nullx
  // fails the text. Nesting is limited: 300 levels are taken and 2000 are not.
  struct Case {
    std::string text;
    bool taken;
  } cases[] = {
      {kFrench, true},
      {WriteLocalesJson(Database::LocalesData::data(), -1), true},
      {WriteLocalesJson(
           std::vector<Locale>{Locale("q\"uote", "Back\\slash", "\u05d0\n", true, std::nullopt, "", true)},
           -1),
       true},
      {" \n[ ]\n ", true},
      {R"([{"name": "a", "name": "b", "rtl": null, "neutral": true, "parent": null}])", true},
      {R"([{"name": "\u00e9\n\"", "x": {"y": [1, -2.5e3, true, null, "\ud83d\ude00"]}}])", true},
      {R"([{"n\u0061me": "fr"}])", true},  // an escaped key is the member it spells
      {"[][]", false},
      {"[{}]]", false},
      {"[{}] x", false},
      {R"([{"rtl": truex}])", false},
      {R"([{"rtl": "yes"}])", false},
      {R"([{"name": 1}])", false},
      {R"([{"name" "fr"}])", false},
      {R"([{"name": "fr",}])", false},
      {R"([{"x": 1.}])", false},
      {R"([{"x": [1,]}])", false},
      {R"([{"x": {"y": "\q"}}])", false},
      {R"([{"x": nul}])", false},
      // A record member's null is told by its first character and checked as written.
      {"[{\"name\": null ,\"iso\" : null\n, \"rtl\": null\t}]", true},
      {R"([{"englishName": "null", "neutral": false}])", true},
      {R"([{"parent": nul}])", false},
      {R"([{"parent": nullx}])", false},
      {R"([{"rtl": nulll}])", false},
      {R"([{"neutral": n}])", false},
      {R"([{"iso": nu ll}])", false},
      {R"([{"parent": null "x"}])", false},
      {R"([{"rtl": null, "rtl": nullx}])", false},
      {"[{\"name\": \"\xff\"}]", false},
      {"[{\"x\": " + nested(200) + "}]", true},
      {"[{\"x\": " + nested(300) + "}]", true},
      {"[{\"x\": " + nested(2000) + "}]", false},
      {"[1]", false},
      {"{}", false},
      {"", false},
  };
  // The text is cut to 60 characters so that a failure on the deeply nested cases doesn't print
  // thousands of brackets.
  for (const Case& c : cases) EXPECT_EQ(taken(c.text, c.text.substr(0, 60)), c.taken) << c.text.substr(0, 60);

  // The texts are unescaped into the one block that the load's records share, whatever the order
  // of their members, a long one beside short ones.
  {
    const std::string longName(40000, 'x');
    LocaleDatabase db;
    // The raw literals leave their escapes to the JSON reader. Name and English name come after
    // the 40000 characters of the native name, so any slip in placing the texts in the shared
    // block would show below.
    ASSERT_TRUE(
        db.LoadFromJson(R"([{"parent": "", "nativeName": ")" + longName +
                        R"(", "englishName": "Q\"uote \u00e9", "name": "q\\b", "iso": null, "neutral": true},
                                   {"name": "r", "englishName": "", "nativeName": "\ud83d\ude00", "neutral": true}])"));
    const Locale& q = db["q\\b"];
    EXPECT_EQ(q.EnglishName(), "Q\"uote \u00e9");
    EXPECT_EQ(q.NativeName(), longName);
    EXPECT_EQ(q.Parent(), "");
    EXPECT_FALSE(q.Iso());
    // The two escapes form one surrogate pair: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    EXPECT_EQ(db["r"].NativeName(), "\U0001F600");
    EXPECT_EQ(db["r"].EnglishName(), "");
  }

  // An escaped member name is the member it spells.
  LocaleDatabase db;
  // The escape 0061 spells the letter a, so the second record's member is "name". If keys were
  // compared undecoded, it would be skipped as unknown and b could not be found.
  EXPECT_TRUE(db.LoadFromJson(R"([{"name": "a", "neutral": true}, {"n\u0061me": "b", "neutral": true}])"));
  EXPECT_EQ(db.Count(), 2u);
  EXPECT_TRUE(db.ContainsLocale("b"));

  std::filesystem::path suite = "../shared/testdata/json-test-suite/test_parsing";
  // GTEST_SKIP leaves the test at once, so this part comes last, after the checks that need no
  // files.
  if (!std::filesystem::is_directory(suite)) GTEST_SKIP() << "no " << suite;
  for (const auto& entry : std::filesystem::directory_iterator(suite)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The verdict is dropped on purpose: for these files only the agreement of result and message,
    // checked inside the lambda, counts.
    taken(text.str(), entry.path().filename().string());
  }
}

}  // namespace
}  // namespace Brambleworks::Localization
