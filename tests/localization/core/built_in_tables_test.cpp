/*
 * Checks the two built-in tables, the full list of locales and the list of languages, and the
 * databases that answer from them. Fixed counts and hand-written rows pin the contents, while
 * loops over whole tables check rules such as order, existing parents and short parent chains. The
 * later tests compare the built-in databases with ones filled at run time, from exported JSON or
 * from the same records. Whole records are compared with SameRecord, because == on two locales
 * does not look at their other fields.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "brambleworks/core/languages_data.h"
#include "brambleworks/core/locale_json.h"
#include "brambleworks/core/locales_data.h"
#include "built_in_rows.h"
#include "engine/log.h"
#include "tests/localization/test_helpers.h"

namespace Brambleworks::Localization::Database {
namespace {

using ::testing::IsEmpty;

// The reference outlasts the pointer that database() returns, so it relies on the database being
// kept alive elsewhere; Counts checks that repeated calls give the same instance.
const LocaleDatabase& Locales() { return *LocalesData::database(); }
const LocaleDatabase& Languages() { return *LanguagesData::database(); }

std::size_t CountRtl(const LocaleDatabase::LocaleList& list) {
  return std::count_if(list.begin(), list.end(), [](const Locale& l) { return l.IsRTL(); });
}

// The figures depend on each other: 278 neutral and 569 specific locales make up the 847, and the
// languages database holds just the 278 neutral ones. A row added to or removed from the table has
// to be reflected in several of these lines.
TEST(BuiltInTables, Counts) {
  EXPECT_EQ(LocalesData::data().size(), 847u);
  EXPECT_EQ(Locales().Count(), 847u);
  EXPECT_EQ(Locales().NeutralLocalesListByName().size(), 278u);
  EXPECT_EQ(Locales().SpecificLocalesListByName().size(), 569u);
  EXPECT_EQ(Locales().AllLocalesListByEnglishName().size(), 847u);  // English names are all distinct
  EXPECT_EQ(CountRtl(Locales().AllLocalesListByName()), 59u);
  EXPECT_EQ(LanguagesData::data().size(), 278u);
  EXPECT_EQ(Languages().Count(), 278u);
  EXPECT_EQ(Languages().NeutralLocalesListByName().size(), 278u);
  EXPECT_EQ(CountRtl(Languages().AllLocalesListByName()), 17u);
  EXPECT_TRUE(Locales().loaded() && Languages().loaded());
  // Compares addresses: two calls must share one database, not build equal ones.
  EXPECT_EQ(LocalesData::database().get(), LocalesData::database().get());
}

// Filters the neutral rows out of the full table and compares them with the languages table
// position by position, so a difference in order fails as well as a difference in content.
TEST(BuiltInTables, LanguagesAreTheNeutralRowsInTableOrder) {
  std::vector<Locale> neutral;
  for (const Locale& l : LocalesData::data()) {
    if (l.IsNeutral()) neutral.push_back(l);
  }
  // Stops the test here on a mismatch, since the loop below uses one index for both lists.
  ASSERT_EQ(neutral.size(), LanguagesData::data().size());
  for (std::size_t i = 0; i < neutral.size(); ++i) {
    EXPECT_TRUE(localization_test::SameRecord(neutral[i], LanguagesData::data()[i])) << *neutral[i].Name();
  }
  EXPECT_TRUE(Languages().ContainsLocale("fr"));
  // A specific locale is absent from the languages database, although its parent "fr" is present
  // in both.
  EXPECT_FALSE(Languages().ContainsLocale("fr-CA"));
  EXPECT_EQ(Locales()["fr-CA"].Parent(), "fr");
}

TEST(BuiltInTables, DataKeepsTableOrderWhileViewsFollowKeys) {
  const std::vector<Locale>& data = LocalesData::data();
  // is_sorted accepts equal neighbours, so this proves the order but not that names are unique.
  EXPECT_TRUE(std::is_sorted(data.begin(), data.end(), [](const Locale& a, const Locale& b) {
    return a.NormalizedName() < b.NormalizedName();
  }));
  EXPECT_EQ(data.front().Name(), "aa");
  EXPECT_EQ(data.back().Name(), "zu-ZA");
  const auto& byEnglish = Locales().AllLocalesListByEnglishName();
  EXPECT_EQ(byEnglish.front().get().Name(), "aa");  // "afar"
  // "aa" comes first by name and by English name alike, so the front element alone could not show
  // that this view follows its own key; the check of the whole order does.
  EXPECT_TRUE(std::is_sorted(byEnglish.begin(), byEnglish.end(), [](const Locale& a, const Locale& b) {
    return a.NormalizedEnglishName() < b.NormalizedEnglishName();
  }));
}

// A parent cannot be worked out by cutting the last part off a name. "fr-CA" does give "fr", but
// "zh-TW" belongs to "zh-Hant", "mn-MN" to "mn-Cyrl", and "nb" or "dsb" have a parent with a
// different code altogether. An empty parent marks the top of a chain.
TEST(BuiltInTables, ParentsAndChains) {
  struct Case {
    const char* name;
    const char* parent;
  } cases[] = {
      {"fr-CA", "fr"},
      {"az-Cyrl-AZ", "az-Cyrl"},
      {"ca-ES-valencia", "ca-ES"},
      {"az-Cyrl", "az"},
      {"dsb", "hsb"},
      {"mn-MN", "mn-Cyrl"},
      {"nb", "no"},
      {"nn", "no"},
      {"sma", "se"},
      {"smj", "se"},
      {"smn", "se"},
      {"sms", "se"},
      {"zh-CN", "zh-Hans"},
      {"zh-HK", "zh-Hant"},
      {"zh-MO", "zh-Hant"},
      {"zh-SG", "zh-Hans"},
      {"zh-TW", "zh-Hant"},
      {"fr", ""},
      {"en-001", "en"},
      {"sr-Latn-XK", "sr-Latn"},
  };
  for (const Case& c : cases) EXPECT_EQ(Locales()[c.name].Parent(), c.parent) << c.name;

  int neutralWithParent = 0;
  for (const Locale& l : LocalesData::data()) {
    // Neutral rows can have parents too, as "az-Cyrl" has "az"; their number is pinned after the
    // loop.
    if (l.IsNeutral() && !l.Parent()->empty()) ++neutralWithParent;
    if (!l.Parent()->empty()) {
      // A parent that is named must itself be a row, or a walk up the chain would end at a missing
      // locale.
      EXPECT_TRUE(Locales().ContainsLocale(l.Parent())) << *l.Name();
    }
    std::string path = std::string(*Locales().LocalePath(*l.Name()));
    // Two slashes mean at most three levels, from the topmost parent down to the locale itself, as
    // in "ca/ca-ES/ca-ES-valencia".
    EXPECT_LE(std::count(path.begin(), path.end(), '/'), 2) << path;
  }
  EXPECT_EQ(neutralWithParent, 47);
  EXPECT_EQ(Locales().LocalePath("ca-ES-valencia"), "ca/ca-ES/ca-ES-valencia");
}

// "az-Cyrl-AZ" has the code of its parent, "aze", while "quz-EC" and "quz-PE" differ from the
// "qub" of "quz", which "quz-BO" keeps. "nb" and "no" share "nob", so a code does not identify a
// single row.
TEST(BuiltInTables, CodesFollowParentsExceptListedRows) {
  struct Case {
    const char* name;
    const char* iso;
  } cases[] = {
      {"dsb", "dsb"},   {"nn", "nno"},     {"nb", "nob"},         {"no", "nob"},
      {"quz", "qub"},   {"quz-EC", "que"}, {"quz-PE", "qup"},     {"quz-BO", "qub"},
      {"sma", "sma"},   {"smj", "smj"},    {"smn", "smn"},        {"sms", "sms"},
      {"se", "sme"},    {"sma-NO", "sma"}, {"az-Cyrl-AZ", "aze"}, {"ca-ES-valencia", "cat"},
      {"zh-TW", "zho"},
  };
  for (const Case& c : cases) EXPECT_EQ(Locales()[c.name].Iso(), c.iso) << c.name;
}

// In the regular pattern the language is followed by the region in brackets, with the script
// before it when there is one: "Azerbaijani (Cyrillic, Azerbaijan)". The irregular rows are listed
// first, because deriving them from the pattern would give another text.
TEST(BuiltInTables, EnglishNames) {
  struct Case {
    const char* name;
    const char* english;
  } cases[] = {
      // The rows that do not follow the naming pattern.
      {"bn-IN", "Bengali (India)"},
      {"ca-ES-valencia", "Valencian (Spain)"},
      {"fr-CD", "French Congo (DRC)"},
      {"gsw-FR", "Alsatian (France)"},
      {"ku-Arab-IR", "Kurdish (Perso-Arabic, Iran)"},
      {"se-FI", "Sami, Northern (Finland)"},
      {"se-NO", "Sami, Northern (Norway)"},
      {"se-SE", "Sami, Northern (Sweden)"},
      {"sma-NO", "Sami, Southern (Norway)"},
      {"sma-SE", "Sami, Southern (Sweden)"},
      {"smj-NO", "Sami, Lule (Norway)"},
      {"smj-SE", "Sami, Lule (Sweden)"},
      {"smn-FI", "Sami, Inari (Finland)"},
      {"sms-FI", "Sami, Skolt (Finland)"},
      {"ts-ZA", "Xitsonga (South Africa)"},
      // The pattern.
      {"fr-CA", "French (Canada)"},
      {"az-Cyrl-AZ", "Azerbaijani (Cyrillic, Azerbaijan)"},
      {"ca-ES", "Catalan (Catalan)"},
      {"en-001", "English (World)"},
      {"es-419", "Spanish (Latin America)"},
      {"zh-HK", "Chinese (Traditional, Hong Kong SAR)"},
      {"bn-BD", "Bangla (Bangladesh)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Locales()[c.name].EnglishName(), c.english) << c.name;

  // The index operator also accepts an English name, in any mix of case used here. "sd-Arab" is
  // neutral, so both databases must find it.
  for (const char* db : {"locales", "languages"}) {
    const LocaleDatabase& d = std::string(db) == "locales" ? Locales() : Languages();
    EXPECT_EQ(d["Sindhi (Perso-Arabic)"].Name(), "sd-Arab") << db;
    EXPECT_EQ(d["sindhi (perso-arabic)"].Name(), "sd-Arab") << db;
  }
}

// Spells out the fields of a few rows to cover the combinations: left-to-right and right-to-left,
// neutral and specific, with and without a parent, and several scripts in the native names.
TEST(BuiltInTables, RowsGivenInFull) {
  struct Row {
    const char* name;
    const char* english;
    const char* native;
    const char* iso;
    const char* parent;
    bool rtl;
    bool neutral;
  } rows[] = {
      {"aa", "Afar", "Qafar", "aar", "", false, true},
      {"aa-DJ", "Afar (Djibouti)", "Qafar (Yabuuti)", "aar", "aa", false, false},
      {"ar", "Arabic", "العربية", "ara", "", true, true},
      {"ar-SA", "Arabic (Saudi Arabia)", "العربية (المملكة العربية السعودية)", "ara", "ar", true, false},
      {"az-Cyrl", "Azerbaijani (Cyrillic)", "Азәрбајҹан\u00a0дили", "aze", "az", false, true},
      {"az-Cyrl-AZ", "Azerbaijani (Cyrillic, Azerbaijan)", "азәрбајҹан (Азәрбајҹан)", "aze", "az-Cyrl", false,
       false},
      {"no", "Norwegian", "norsk", "nob", "", false, true},
      {"nn", "Norwegian Nynorsk", "nynorsk", "nno", "no", false, true},
      {"quz", "Quechua", "Runasimi", "qub", "", false, true},
      {"quz-EC", "Quechua (Ecuador)", "Runasimi (Ecuador)", "que", "quz", false, false},
      {"zh-HK", "Chinese (Traditional, Hong Kong SAR)", "中文(香港特別行政區)", "zho", "zh-Hant", false,
       false},
      {"ii", "Yi", "ꆈꌠꁱꂷ", "iii", "", false, true},
      {"fr", "French", "français", "fra", "", false, true},
      {"fr-CA", "French (Canada)", "français (Canada)", "fra", "fr", false, false},
      {"de-DE", "German (Germany)", "Deutsch (Deutschland)", "deu", "de", false, false},
      {"zh-Hant", "Chinese (Traditional)", "中文(繁體)", "zho", "zh", false, true},
      {"en", "English", "English", "eng", "", false, true},
      {"af", "Afrikaans", "Afrikaans", "afr", "", false, true},
  };
  for (const Row& r : rows) {
    const Locale& l = Locales()[r.name];
    // An unknown name yields the shared empty locale instead of failing, so the name is compared
    // first to show that the lookup found the row.
    EXPECT_EQ(l.Name(), r.name);
    EXPECT_EQ(l.EnglishName(), r.english) << r.name;
    EXPECT_EQ(l.NativeName(), r.native) << r.name;
    EXPECT_EQ(l.Iso(), r.iso) << r.name;
    EXPECT_EQ(l.Parent(), r.parent) << r.name;
    EXPECT_EQ(l.IsRTL(), r.rtl) << r.name;
    EXPECT_EQ(l.IsNeutral(), r.neutral) << r.name;
  }
  // No row's native name is a bare code: ICU's fallback answers are never taken.
  for (const Locale& l : LocalesData::data()) {
    EXPECT_NE(l.NativeName(), l.Name());
    EXPECT_FALSE(l.NativeName()->empty()) << *l.Name();
  }
}

// Exports a table to JSON, loads that into an empty database and compares the records one by one,
// so a field lost in writing or reading shows up.
TEST(BuiltInTables, ExportLoadsBackToTheSameRecordsAndValidates) {
  for (const std::vector<Locale>* table : {&LocalesData::data(), &LanguagesData::data()}) {
    // Has to exist before the load to catch what it logs; a new one for each table keeps the
    // messages of one pass out of the next.
    skimlark::LogCapture capture;
    LocaleDatabase db;
    db.LoadFromJson(WriteLocalesJson(*table));
    EXPECT_THAT(localization_test::Messages(capture, skimlark::LogType::Error), IsEmpty());
    // The loop below looks up only the table's own names, so surplus records would go unnoticed
    // without this count.
    ASSERT_EQ(db.Count(), table->size());
    for (const Locale& l : *table) {
      EXPECT_TRUE(localization_test::SameRecord(db[l.Name()], l)) << *l.Name();
    }
  }
}

// The built-in databases come with an index prepared when the project is built: each must answer
// exactly as a database that loads the same records itself.
TEST(BuiltInTables, PreparedIndexAnswersAsALoadOfTheSameRecords) {
  // The two databases' lists are compared by the names of their records, in order.
  auto names = [](const LocaleDatabase::LocaleList& list) {
    std::vector<std::string> out;
    for (const Locale& l : list) out.emplace_back(*l.Name());
    return out;
  };
  auto keys = [](LocaleDatabase::ChildList children) {
    return std::vector<std::string>(children.begin(), children.end());
  };
  // Pairs of pointers, so that the loop copies neither a database nor a table.
  for (const auto& [prepared, table] :
       {std::pair{&Locales(), &LocalesData::data()}, std::pair{&Languages(), &LanguagesData::data()}}) {
    LocaleDatabase loaded;
    ASSERT_TRUE(loaded.LoadFromCollection(*table, true));
    ASSERT_EQ(prepared->Count(), loaded.Count());
    for (const Locale& l : *table) {
      const std::string name(*l.Name());
      // A record can be looked up by four texts: its name, its English name and the normalized
      // form of both. For "fr-CA" these include "French (Canada)". Both databases must lead to the
      // same record from each.
      for (const std::string& text :
           {name, l.NormalizedName(), std::string(*l.EnglishName()), l.NormalizedEnglishName()}) {
        EXPECT_TRUE(prepared->ContainsLocale(text)) << text;
        EXPECT_TRUE(localization_test::SameRecord((*prepared)[text], loaded[text])) << text;
      }
      EXPECT_EQ(prepared->LocalePath(name), loaded.LocalePath(name)) << name;
      EXPECT_EQ(prepared->LocaleEnglishPath(name), loaded.LocaleEnglishPath(name)) << name;
      EXPECT_EQ(prepared->GetLocaleEnglishNamePath(l, "|"), loaded.GetLocaleEnglishNamePath(l, "|")) << name;
      EXPECT_EQ(keys(prepared->Children(name)), keys(loaded.Children(name))) << name;
    }
    // Pointers to member functions let one comparison cover the six sorted views, called on the
    // prepared database and on the loaded one.
    for (auto list :
         {&LocaleDatabase::AllLocalesListByName, &LocaleDatabase::AllLocalesListByEnglishName,
          &LocaleDatabase::NeutralLocalesListByName, &LocaleDatabase::NeutralLocalesListByEnglishName,
          &LocaleDatabase::SpecificLocalesListByName, &LocaleDatabase::SpecificLocalesListByEnglishName}) {
      EXPECT_EQ(names((prepared->*list)()), names((loaded.*list)()));
    }
    // Near misses: "fr-" is a real name plus a hyphen, and the last text is an English name in
    // capitals with a trailing space. Case is ignored in lookups, so it is the space that makes it
    // unknown.
    for (const char* absent : {"", "xx-YY", "fr-", "FRENCH (CANADA) "}) {
      EXPECT_FALSE(prepared->ContainsLocale(absent)) << absent;
      // Compares addresses: a failed lookup must return the one shared empty locale, not a blank
      // copy.
      EXPECT_EQ(&(*prepared)[absent], &EmptyLocale()) << absent;
    }
    EXPECT_TRUE(prepared->Children("xx").empty());
  }
}

// A record of the table takes its texts from its row when first read, also through a copy, an
// assignment or a move made before that (the records are found by their rows, not read).
TEST(BuiltInTables, RecordsReadTheirRowsThroughCopies) {
  // Finds the position in the raw rows and takes the record at the same position, so it relies on
  // both being in the same order. Searching the records by name would read them and defeat the
  // test. The name must be one of the rows, since the result of the search is used as an index
  // unchecked.
  auto at = [](std::string_view name) {
    auto rows = BuiltInRows();
    auto row = std::find_if(rows.begin(), rows.end(), [&](const BuiltInRow& r) { return r.name == name; });
    return LocalesData::data()[static_cast<std::size_t>(row - rows.begin())];
  };
  Locale copy = at("fr-CA");
  // Starts with texts and flags of its own, so the assignment must replace all of them; the
  // neutral flag, for one, has to go from true to false.
  Locale assigned("x", "y", "z", true, "", "w", true);
  assigned = at("ar-SA");
  // Moved before anything was read from the copy, so the texts checked below have to be fetched
  // through the new object.
  Locale moved = std::move(copy);
  EXPECT_EQ(moved.EnglishName(), "French (Canada)");
  EXPECT_EQ(moved.Parent(), "fr");
  EXPECT_EQ(assigned.NativeName(), "العربية (المملكة العربية السعودية)");
  EXPECT_TRUE(assigned.IsRTL());
  EXPECT_FALSE(assigned.IsNeutral());
  // The right-hand side has other texts and another direction but still compares equal, so
  // equality goes by the name and would not reveal a wrong field.
  EXPECT_EQ(assigned, Locale("ar-SA", "", "", false, "", "", false));
  EXPECT_EQ(moved.ToString(), "fr-CA");
}

}  // namespace
}  // namespace Brambleworks::Localization::Database
