/*
 * Exercises LocaleDatabase through its lookups, name paths, ordered views and validation, partly
 * on the built-in table and partly on small databases filled with LoadFromCollection. The second
 * argument of that call decides whether the rules run, so tests that need a loop or an orphan to
 * stay in the table pass false. Where log output matters, a LogCapture is created just before the
 * load under test and its lines are compared by type. The parameterised suite at the end runs one
 * body over a table of record sets and the error lines they should cause.
 */
#include "brambleworks/core/locale_database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
using ::testing::IsEmpty;

// The English name doubles as the native name. The default parent is empty text, not null, and
// marks a root such as l1 in the chain cases below.
Locale Neutral(std::string name, std::string english, OptionalText parent = "") {
  return Locale(name, english, english, true, std::move(parent), "xxx", false);
}

// The parent has no default because validation reports a specific locale whose parent is null or
// empty; callers have to choose one.
Locale Specific(std::string name, std::string english, OptionalText parent) {
  return Locale(name, english, english, false, std::move(parent), "xxx", false);
}

// A null name becomes a visible marker, so it can't pass for an empty name in a comparison.
std::vector<std::string> Names(const LocaleDatabase::LocaleList& list) {
  std::vector<std::string> names;
  for (const Locale& locale : list) names.emplace_back(locale.Name().value_or("<null>"));
  return names;
}

// Returns a reference to the object behind database(), so the tests rely on that object outliving
// this call.
const LocaleDatabase& BuiltIn() { return *Database::LocalesData::database(); }

TEST(LocaleDatabase, FindsByNameAndEnglishNameInAnyCase) {
  for (const char* text : {"fr-CA", "FR-ca", "fr-ca", "French (Canada)", "FRENCH (CANADA)"}) {
    EXPECT_TRUE(BuiltIn().ContainsLocale(text)) << text;
    EXPECT_EQ(BuiltIn()[text].Name(), "fr-CA") << text;
  }
  EXPECT_EQ(BuiltIn()["fr-CA"].Parent(), "fr");
  // A miss returns the shared EmptyLocale() object itself, not a copy, so callers can recognise it
  // by address.
  EXPECT_EQ(&BuiltIn()["xx-YY"], &EmptyLocale());
  EXPECT_FALSE(BuiltIn().ContainsLocale("xx-YY"));
}

TEST(LocaleDatabase, NameMatchComesBeforeEnglishNameMatch) {
  // The text "Yi" folds to "yi", which is both the name of Yiddish and the English name of the
  // locale ii. Names are tried first, so Yiddish wins and the other record has to be asked for as
  // "ii".
  EXPECT_EQ(BuiltIn()["Yi"].Name(), "yi");
  EXPECT_EQ(BuiltIn()["Yi"].EnglishName(), "Yiddish");
  EXPECT_EQ(BuiltIn()["ii"].EnglishName(), "Yi");
}

TEST(LocaleDatabase, NullAndEmptyNamesFindNothing) {
  EXPECT_FALSE(BuiltIn().ContainsLocale(""));
  EXPECT_FALSE(BuiltIn().ContainsLocale(OptionalText()));
  // The cast makes this a null C string, which has to be taken as a null text and not read as
  // characters.
  EXPECT_FALSE(BuiltIn().ContainsLocale(static_cast<const char*>(nullptr)));
  EXPECT_EQ(&BuiltIn()[OptionalText()], &EmptyLocale());
  EXPECT_EQ(&BuiltIn()[""], &EmptyLocale());
}

TEST(LocaleDatabase, RecordWithEmptyNameIsFoundByTheEmptyText) {
  LocaleDatabase db;
  db.LoadFromCollection({Neutral("", "Nameless")}, false);
  EXPECT_FALSE(db.ContainsLocale(""));  // the empty text is never "contained"
  // Null folds to the same empty key as the empty text, so the index operator does find this
  // record although ContainsLocale denies it.
  EXPECT_EQ(db[OptionalText()].EnglishName(), "Nameless");
}

TEST(LocaleDatabase, NamePaths) {
  const LocaleDatabase& db = BuiltIn();
  // The path follows parents from the locale up and is written root first: az-Cyrl-AZ has parent
  // az-Cyrl, whose parent is az.
  EXPECT_EQ(db.GetLocaleNamePath(db["az-Cyrl-AZ"], "/"), "az/az-Cyrl/az-Cyrl-AZ");
  EXPECT_EQ(db.GetLocaleEnglishNamePath(db["az-Cyrl-AZ"], "/"),
            "Azerbaijani/Azerbaijani (Cyrillic)/Azerbaijani (Cyrillic, Azerbaijan)");
  EXPECT_EQ(db.GetLocaleNamePath(db["ca-ES-valencia"], " > "), "ca > ca-ES > ca-ES-valencia");
  EXPECT_EQ(db.GetLocaleNamePath(db["fr"], "/"), "fr");
  // LocalePath takes a text in any case, but the path is spelled with the names stored in the
  // records.
  EXPECT_EQ(db.LocalePath("AZ-CYRL-AZ"), "az/az-Cyrl/az-Cyrl-AZ");
  EXPECT_EQ(db.LocaleEnglishPath("zh-HK"),
            "Chinese/Chinese (Traditional)/Chinese (Traditional, Hong Kong SAR)");
  // An unknown locale gives null, which keeps it apart from a path that is merely odd, like the
  // orphan's below.
  EXPECT_EQ(db.LocalePath("xx"), std::nullopt);

  LocaleDatabase orphan;
  orphan.LoadFromCollection({Specific("xx-YY", "Xx (Yy)", "xx")}, false);
  // The parent xx is not in the table, so it adds an empty segment and only its separator shows.
  EXPECT_EQ(orphan.LocalePath("xx-YY"), "/xx-YY");
}

TEST(LocaleDatabase, UnvalidatedLoopDoesNotHang) {
  LocaleDatabase db;
  // Validation would reject this pair and clear the table, so it is off to let the loop reach the
  // path code.
  db.LoadFromCollection({Neutral("a", "A", "b"), Neutral("b", "B", "a")}, false);
  EXPECT_EQ(db.Count(), 2u);
  // Only the tail is checked: a preceded by its parent b. How often the walk goes round before it
  // stops is left open.
  EXPECT_THAT(*db.LocalePath("a"), EndsWith("/b/a"));
}

TEST(LocaleDatabase, ViewsFollowKeyOrderAndChildrenInsertionOrder) {
  LocaleDatabase db;
  // The records are out of order and spell their parents in mixed case ("B" and "b"), so sorting,
  // folding and insertion order each show in the results.
  db.LoadFromCollection({Neutral("b", "Zed"), Specific("b-ZZ", "Zed (Zz)", "B"), Neutral("A", "Alpha"),
                         Specific("b-AA", "Zed (Aa)", "b"), Specific("a-BB", "Alpha (Bb)", "A")},
                        false);
  EXPECT_THAT(Names(db.AllLocalesListByName()), ElementsAre("A", "a-BB", "b", "b-AA", "b-ZZ"));
  EXPECT_THAT(Names(db.AllLocalesListByEnglishName()), ElementsAre("A", "a-BB", "b", "b-AA", "b-ZZ"));
  EXPECT_THAT(Names(db.NeutralLocalesListByName()), ElementsAre("A", "b"));
  EXPECT_THAT(Names(db.SpecificLocalesListByEnglishName()), ElementsAre("a-BB", "b-AA", "b-ZZ"));
  // Children are returned as folded keys in load order, so b-zz comes before b-aa, unlike in the
  // sorted views.
  EXPECT_THAT(db.Children("B"), ElementsAre("b-zz", "b-aa"));
  EXPECT_THAT(db.Children("b-ZZ"), IsEmpty());
}

TEST(LocaleDatabase, FirstRecordOfANameWinsSilently) {
  skimlark::LogCapture capture;
  LocaleDatabase db;
  // "FR" folds to the key "fr", which is taken. The second record is dropped whole, so its English
  // name is not registered either.
  db.LoadFromCollection({Neutral("fr", "French"), Neutral("FR", "Other French")}, true);
  EXPECT_EQ(db.Count(), 1u);
  EXPECT_EQ(db["fr"].Name(), "fr");
  EXPECT_FALSE(db.ContainsLocale("Other French"));
  EXPECT_THAT(Messages(capture, LogType::Warning), IsEmpty());
}

TEST(LocaleDatabase, DuplicateEnglishNameSkipsLaterRecordAndFinishesLoad) {
  skimlark::LogCapture capture;
  LocaleDatabase db;
  db.LoadFromCollection(
      {Neutral("fr", "French"), Neutral("fr-alt", "FRENCH"), Specific("fr-CA", "French (Canada)", "fr")},
      true);
  EXPECT_EQ(db.Count(), 2u);
  EXPECT_TRUE(db.ContainsLocale("fr-CA"));
  EXPECT_FALSE(db.ContainsLocale("fr-alt"));
  EXPECT_EQ(db.LocalePath("fr-CA"), "fr/fr-CA");
  // "FRENCH" folds to the key that fr already holds. The skipped record can't be found by its own
  // name either, and the load goes on to fr-CA.
  EXPECT_THAT(
      Messages(capture, LogType::Warning),
      ElementsAre(EndsWith("locale fr-alt skipped: its English name 'FRENCH' is already used by fr")));
  EXPECT_TRUE(Logged(capture, LogType::Info, "validation passed."));
}

TEST(LocaleDatabase, RecordsWithoutEnglishNameAreKeptByNameOnly) {
  skimlark::LogCapture capture;
  LocaleDatabase db;
  EXPECT_TRUE(db.LoadFromCollection({Locale("a", std::nullopt, std::nullopt, true, "", std::nullopt, false),
                                     Locale("b", "", "", true, "", "", false), Neutral("c", "C")},
                                    true));
  EXPECT_EQ(db.Count(), 3u);
  EXPECT_THAT(Names(db.AllLocalesListByName()), ElementsAre("a", "b", "c"));
  // Records with a null or empty English name have no key in this view, so it can be shorter than
  // Count(). For the same reason the empty text does not find b below.
  EXPECT_THAT(Names(db.AllLocalesListByEnglishName()), ElementsAre("c"));
  EXPECT_EQ(&db[""], &EmptyLocale());
  EXPECT_THAT(Messages(capture, LogType::Warning), IsEmpty());
}

TEST(LocaleDatabase, SecondLoadIsRefused) {
  LocaleDatabase db;
  db.LoadFromCollection({Neutral("fr", "French")}, true);
  // Capturing starts after the first load; otherwise that load's own lines would break the exact
  // match below.
  skimlark::LogCapture capture;
  db.LoadFromCollection({Neutral("de", "German")}, true);
  EXPECT_EQ(db.Count(), 1u);
  EXPECT_FALSE(db.ContainsLocale("de"));
  EXPECT_THAT(
      Messages(capture, LogType::Info),
      ElementsAre(EndsWith("db already loaded with 1 entries. LocaleDatabases are immutable once loaded.")));
}

TEST(LocaleDatabase, EmptyDatabaseIsLoadedAndRefusesLoads) {
  // Callers share this one object, so it counts as loaded from the start: a load that got through
  // would change it for all of them.
  LocaleDatabase& empty = *LocaleDatabase::EmptyDatabase();
  EXPECT_EQ(&empty, LocaleDatabase::EmptyDatabase().get());
  EXPECT_TRUE(empty.loaded());
  empty.LoadFromCollection({Neutral("fr", "French")}, false);
  EXPECT_EQ(empty.Count(), 0u);

  // A new database is just as empty but not loaded, and its views can be read before any load.
  LocaleDatabase fresh;
  EXPECT_FALSE(fresh.loaded());
  EXPECT_EQ(fresh.Count(), 0u);
  EXPECT_THAT(fresh.AllLocalesListByName(), IsEmpty());
}

// One row of the suite. The text in what becomes the test's name, so two rows must still differ
// once punctuation is replaced by underscores.
struct ValidationCase {
  const char* what;
  std::vector<Locale> locales;
  std::vector<std::string> errorLines;  // the engine's own error lines, in order
  std::string summary;                  // the failure summary; empty when validation passes
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, ReportsEachOffendingLocaleAndTheSummary) {
  const ValidationCase& c = GetParam();
  skimlark::LogCapture capture;
  LocaleDatabase db;
  db.LoadFromCollection(c.locales, true);

  std::vector<std::string> errors = Messages(capture, LogType::Error);
  if (c.summary.empty()) {
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_TRUE(Logged(capture, LogType::Info, "validation passed."));
    EXPECT_EQ(db.Count(), c.locales.size());
  } else {
    // Asserted, not just expected, because the loop below indexes errors by the size of
    // errorLines. The extra line is the summary, which comes last.
    ASSERT_EQ(errors.size(), c.errorLines.size() + 1);
    for (std::size_t i = 0; i < c.errorLines.size(); ++i) EXPECT_EQ(errors[i], c.errorLines[i]);
    EXPECT_THAT(errors.back(), EndsWith(c.summary));
    // One offending record costs the whole table: in the "missing parent" case the valid fr is
    // gone too.
    EXPECT_EQ(db.Count(), 0u);
    EXPECT_THAT(db.AllLocalesListByName(), IsEmpty());
    EXPECT_EQ(db.LocalePath(c.locales.front().Name().value_or("")), std::nullopt);
  }
  // A failed validation still ends in the loaded state, unlike JSON that can't be read.
  EXPECT_TRUE(db.loaded());
}

// Each failed rule adds its own line to the summary, so the text ends in a newline and the "both
// rules" case has two such lines.
const char kLoops[] = "validation failed (1 of 2 rules failed): Loops detected among locales.\n";
const char kParents[] =
    "validation failed (1 of 2 rules failed): Some locales don't have valid neutral parents.\n";

// The loop rule limits depth. In "chain of six", l6 needs five steps to reach l1 and is reported
// as a loop though there is none; l5 needs four and passes. In "both rules", a and b are each
// other's parents, which only the loop rule objects to, while c breaks the parent rule; loop
// errors come first.
INSTANTIATE_TEST_SUITE_P(
    Rules, Validation,
    ::testing::Values(
        ValidationCase{"two-locale loop",
                       {Neutral("a", "A", "b"), Neutral("b", "B", "a")},
                       {"Locale parent loop starting with a", "Locale parent loop starting with b"},
                       kLoops},
        ValidationCase{"chain of six",
                       {Neutral("l1", "L1"), Neutral("l2", "L2", "l1"), Neutral("l3", "L3", "l2"),
                        Neutral("l4", "L4", "l3"), Neutral("l5", "L5", "l4"), Neutral("l6", "L6", "l5")},
                       {"Locale parent loop starting with l6"},
                       kLoops},
        ValidationCase{"chain of five passes",
                       {Neutral("l1", "L1"), Neutral("l2", "L2", "l1"), Neutral("l3", "L3", "l2"),
                        Neutral("l4", "L4", "l3"), Neutral("l5", "L5", "l4")},
                       {},
                       ""},
        ValidationCase{"neutral with specific parent",
                       {Neutral("fr", "French"), Specific("fr-FR", "French (France)", "fr"),
                        Neutral("fr-x", "French X", "fr-FR")},
                       {"Neutral locale 'fr-x' has non-neutral parent 'fr-FR'"},
                       kParents},
        ValidationCase{"specific without parent",
                       {Specific("fr-FR", "French (France)", std::nullopt)},
                       {"Locale fr-FR is not neutral but doesn't have a parent."},
                       kParents},
        ValidationCase{"missing parent",
                       {Neutral("fr", "French"), Specific("de-DE", "German (Germany)", "De")},
                       {"Locale de-DE has a non-existing locale as its parent: 'De'"},
                       kParents},
        ValidationCase{"parent by English name",
                       {Neutral("fr", "French"), Specific("fr-CA", "French (Canada)", "FRENCH")},
                       {},
                       ""},
        ValidationCase{"specific parent of a specific locale",
                       {Neutral("ca", "Catalan"), Specific("ca-ES", "Catalan (Spain)", "ca"),
                        Specific("ca-ES-valencia", "Valencian (Spain)", "ca-ES")},
                       {},
                       ""},
        ValidationCase{"both rules",
                       {Specific("a", "A", "b"), Specific("b", "B", "a"), Specific("c", "C", "")},
                       {"Locale parent loop starting with a", "Locale parent loop starting with b",
                        "Locale c is not neutral but doesn't have a parent."},
                       "validation failed (2 of 2 rules failed): Loops detected among locales.\nSome locales "
                       "don't have valid neutral parents.\n"}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) {
      // Test names may hold only letters, digits and underscores, so "two-locale loop" becomes
      // "two_locale_loop".
      std::string name = info.param.what;
      for (char& ch : name) {
        // isalnum is undefined for negative values, which a plain char can have, hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace Brambleworks::Localization
