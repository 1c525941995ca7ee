#include "brambleworks/core/csv_parser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

namespace {

using namespace Brambleworks::Localization::Source;
using Brambleworks::Localization::ContextKey;

std::vector<std::pair<std::string, std::string>> texts_of(const TranslationTable& table,
                                                          std::string_view phrase) {
  std::vector<std::pair<std::string, std::string>> out;
  if (const LocaleTexts* texts = table.find(phrase))
    for (const auto& [locale, text] : *texts) out.emplace_back(locale, text);
  return out;
}

using Texts = std::vector<std::pair<std::string, std::string>>;

TEST(CsvTranslations, ReadsASpreadsheetExport) {
  // What a spreadsheet writes: BOM, CRLF, quoted commas, doubled quotes, a line break in a cell,
  // an untranslated (empty) cell.
  std::string text =
      "\xEF\xBB\xBFphrase,en,fr-FR,ar\r\n"
      "hello,Hello,Bonjour,\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\r\n"
      "coins,\"Coins, gold\",\"Pi\xC3\xA8\x63\x65s \"\"or\"\"\",\r\n"
      "\"two\r\nlines\",\"First\r\nSecond\",\"Un\nDeux\",x\r\n";
  TranslationParse parse = parse_csv_translations(text, "texts.csv");
  EXPECT_TRUE(parse.problems.empty()) << parse.problems.front().to_string();
  EXPECT_EQ(parse.translations.keys(), (std::vector<std::string>{"hello", "coins", "two\r\nlines"}));
  EXPECT_EQ(
      texts_of(parse.translations, "hello"),
      (Texts{{"en", "Hello"}, {"fr-FR", "Bonjour"}, {"ar", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"}}));
  EXPECT_EQ(texts_of(parse.translations, "coins"),
            (Texts{{"en", "Coins, gold"}, {"fr-FR", "Pi\xC3\xA8\x63\x65s \"or\""}}));
  EXPECT_EQ(texts_of(parse.translations, "two\r\nlines"),
            (Texts{{"en", "First\r\nSecond"}, {"fr-FR", "Un\nDeux"}, {"ar", "x"}}));
}

TEST(CsvTranslations, ReportsBadRowsAndLoadsTheRest) {
  std::string text =
      "key, en ,,fr,en\n"         // line 1: an unnamed and a repeated column
      "ok,One,a,Un,b\n"           // 2
      "short,Two\n"               // 3: too few cells
      ",Three,c,Trois,d\n"        // 4: no phrase
      "ok,Again,e,Encore,f\n"     // 5: duplicate phrase
      "\n"                        // 6: blank line, ignored
      "bad,\"x\"y,g,h,i\n"        // 7: text after a closing quote
      "latin,\xE9t\xE9,j,k,l\n"   // 8: not UTF-8
      "multi,\"a\nb\",m,n,o\n"    // 9-10
      "last,\"never closed,p\n";  // 11: unclosed quote
  TranslationParse parse = parse_csv_translations(text, "t.csv");
  std::vector<std::pair<int, std::string>> where;
  for (const auto& p : parse.problems) {
    EXPECT_EQ(p.file, "t.csv");
    where.emplace_back(p.line, p.reason.substr(0, 20));
  }
  EXPECT_EQ(where, (std::vector<std::pair<int, std::string>>{{7, "text follows a closi"},
                                                             {8, "cell 2 is not valid "},
                                                             {11, "a quoted cell opened"},
                                                             {1, "column 3 has no loca"},
                                                             {1, "column 5 repeats the"},
                                                             {3, "the row has 2 cells "},
                                                             {4, "the row has no phras"},
                                                             {5, "the phrase 'ok' is a"}}));
  EXPECT_EQ(parse.translations.keys(), (std::vector<std::string>{"ok", "multi"}));
  EXPECT_EQ(texts_of(parse.translations, "ok"), (Texts{{"en", "One"}, {"fr", "Un"}}));
  EXPECT_EQ(texts_of(parse.translations, "multi"), (Texts{{"en", "a\nb"}, {"fr", "n"}}));
}

TEST(CsvTranslations, ListsTheFirstHundredProblemsAndCountsTheRest) {
  // One-cell rows under a two-column header are all bad; with a record the scanner drops first,
  // whose problem comes before the rows'.
  std::string text = "phrase,en\nbad,\"x\"y\n";
  for (int i = 0; i < 250; ++i) text += "row" + std::to_string(i) + "\n";
  for (const TranslationParse& parse : {parse_csv_translations(text, "many.csv")}) {
    ASSERT_EQ(parse.problems.size(), kListedProblems);
    EXPECT_EQ(parse.unlisted_problems, 251 - kListedProblems);
    EXPECT_EQ(parse.problems.front().line, 2);
    EXPECT_EQ(parse.problems.back().line, 2 + static_cast<int>(kListedProblems) - 1);
  }
}

TEST(CsvTranslations, ProblemsQuoteALongCellsStartAndItsLength) {
  // A repeated 300-byte locale name and a repeated phrase of 250 two-byte letters: each problem
  // quotes the first 200 bytes (cut between letters) and says how long the cell is.
  const std::string locale(300, 'l');
  std::string phrase;
  for (int i = 0; i < 250; ++i) phrase += "\xC3\xA9";
  const std::string text = "phrase," + locale + "," + locale + "\n" + phrase + ",a,b\n" + phrase + ",c,d\n";
  TranslationParse parse = parse_csv_translations(text, "long.csv");
  ASSERT_EQ(parse.problems.size(), 2u);
  EXPECT_EQ(parse.problems[0].reason,
            "column 3 repeats the locale '" + locale.substr(0, 200) +
                "...' (the cell is 300 bytes long) of column 2; its cells are ignored");
  EXPECT_EQ(parse.problems[1].reason, "the phrase '" + phrase.substr(0, 200) +
                                          "...' (the cell is 500 bytes long) is already defined on line 2; "
                                          "the row is skipped");
  // Short cells are quoted whole.
  EXPECT_EQ(quoted_cell("fr"), "'fr'");
  EXPECT_EQ(quoted_cell(std::string(200, 'x')), "'" + std::string(200, 'x') + "'");
}

TEST(OrderedTextMap, UnorderedEraseKeepsEveryOtherKeyReachable) {
  // Sizes on both sides of the scan limit; keys erased in an order that takes entries from the
  // middle of probe runs, the end and the front.
  for (int size : {5, 9, 40, 1000}) {
    OrderedTextMap<int> map;
    for (int i = 0; i < size; ++i) map.set("k" + std::to_string(i), i);
    std::vector<int> gone;
    for (int i = 0; i < size; i += 3) gone.push_back(i);
    for (int i = size - 1; i >= 0; i -= 7) gone.push_back(i);
    for (int i : gone) map.erase_unordered("k" + std::to_string(i));
    EXPECT_FALSE(map.erase_unordered("k-none"));
    std::set<int> removed(gone.begin(), gone.end());
    EXPECT_EQ(map.size(), static_cast<std::size_t>(size) - removed.size()) << size;
    for (int i = 0; i < size; ++i) {
      const int* value = map.find("k" + std::to_string(i));
      if (removed.count(i)) {
        EXPECT_EQ(value, nullptr) << size << " k" << i;
      } else {
        ASSERT_NE(value, nullptr) << size << " k" << i;
        EXPECT_EQ(*value, i);
      }
    }
    // Added again after the erasures, every key is found once more.
    for (int i : removed) map.set("k" + std::to_string(i), -i);
    for (int i : removed) EXPECT_EQ(*map.find("k" + std::to_string(i)), -i) << size;
    EXPECT_EQ(map.size(), static_cast<std::size_t>(size));
  }
}

// A "context" column makes one phrase in two contexts two phrases; a repeat is one per context.
TEST(CsvTranslations, AContextColumnKeysEachRowByItsContext) {
  std::string text =
      "phrase,fr,context\n"
      "open,Ouvrir,verb\n"
      "open,Ouvert,adjective\n"
      "open,Ouvre,\n"
      "open,Encore,verb\n";
  TranslationParse parse = parse_csv_translations(text, "t.csv");
  ASSERT_EQ(parse.problems.size(), 1u);
  EXPECT_EQ(parse.problems[0].reason,
            "the phrase 'open [verb]' is already defined on line 2; the row is skipped");
  EXPECT_EQ(parse.translations.keys(),
            (std::vector<std::string>{"verb\x04open", "adjective\x04open", "open"}));
  EXPECT_EQ(texts_of(parse.translations, ContextKey("adjective", "open")), (Texts{{"fr", "Ouvert"}}));
}

TEST(CsvTranslations, EmptyFileHasNoHeader) {
  for (std::string_view text : {"", "\xEF\xBB\xBF", "\r\n\n"}) {
    TranslationParse parse = parse_csv_translations(text, "e.csv");
    ASSERT_EQ(parse.problems.size(), 1u);
    EXPECT_EQ(parse.problems[0].line, 1);
    EXPECT_TRUE(parse.translations.empty());
  }
}

// A header of `columns` locales "l0".."lN" and `rows` phrases "p0".."pN" with `cell` in every column.
std::string grid(int columns, int rows, const std::string& cell) {
  std::string text = "phrase";
  for (int c = 0; c < columns; ++c) text += ",l" + std::to_string(c);
  for (int r = 0; r < rows; ++r) {
    text += "\np" + std::to_string(r);
    for (int c = 0; c < columns; ++c) text += "," + cell;
  }
  return text + "\n";
}

TEST(CsvTable, HoldsAtMostFourTimesItsFileAndServesEveryCell) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"wide, tiny cells", grid(20000, 3, "xxxx")},
      {"tall, tiny cells", grid(2, 20000, "xx")},
      {"typical", grid(6, 2000, std::string(40, 't'))},
  };
  for (const Case& c : cases) {
    CsvParse parse = parse_csv_table(c.text, "g.csv");
    ASSERT_TRUE(parse.problems.empty()) << c.what;
    EXPECT_LE(parse.table.held_bytes(), 4 * c.text.size()) << c.what;
    const std::string last_phrase = "p" + std::to_string(parse.table.size() - 1);
    const std::string last_locale = "l" + std::to_string(parse.table.locale_count() - 1);
    const std::string* text = parse.table.text(last_phrase, TextHash{}(last_phrase), last_locale);
    ASSERT_NE(text, nullptr) << c.what;
    EXPECT_EQ(*text, c.text.substr(c.text.size() - 1 - text->size(), text->size())) << c.what;
    // The string handed out is the same one at the next look-up.
    EXPECT_EQ(parse.table.text(last_phrase, TextHash{}(last_phrase), last_locale), text) << c.what;
    EXPECT_EQ(parse.table.text(last_phrase, TextHash{}(last_phrase), "l-none"), nullptr) << c.what;
    EXPECT_EQ(parse.table.text("p-none", TextHash{}("p-none"), "l0"), nullptr) << c.what;
  }
}

TEST(CsvTable, RenamedLocalesKeepTheLaterColumnsText) {
  CsvParse parse = parse_csv_table("phrase,French,de,fr\na,un,eins,\nb,deux,zwei,two\nc,,,drei\n", "r.csv");
  CsvTable table = parse.table.renamed([](std::string_view name) { return name == "French" ? "fr" : name; });
  Texts got;
  std::string phrase;
  table.for_each([&](std::string_view p) { phrase = p; },
                 [&](std::string_view locale, std::string_view text) {
                   got.emplace_back(phrase + ":" + std::string(locale), text);
                 });
  EXPECT_EQ(got,
            (Texts{{"a:fr", "un"}, {"a:de", "eins"}, {"b:fr", "two"}, {"b:de", "zwei"}, {"c:fr", "drei"}}));
  EXPECT_EQ(*table.text("c", TextHash{}("c"), "fr"), "drei");
}

// Rows mostly empty are kept as (locale, text) pairs, full ones as a text per column: both serve
// the same texts, and so does a second table whose names are in the pool already, in another order.
TEST(CsvTable, SparseAndDenseRowsAndASharedPoolServeTheSameTexts) {
  const std::string text =
      "phrase,a,b,c,d,e\n"
      "full,1,2,3,4,5\n"
      "one,,,,,x\n"
      "none,,,,,\n"
      "half,p,,q,,r\n";
  auto names = std::make_shared<Brambleworks::Localization::LocaleNames>();
  CsvParse first = parse_csv_table(text, "t.csv", names);
  // The same columns backwards, into the pool that holds them: ids fall along the columns.
  CsvParse second = parse_csv_table("phrase,e,d,c,b,a\none,x,,,,\nhalf,r,,q,,p\n", "u.csv", names);
  EXPECT_EQ(names->size(), 5u);
  for (const CsvTable* table : {&first.table, &second.table}) {
    Texts got;
    std::string phrase;
    table->for_each([&](std::string_view p) { phrase = p; },
                    [&](std::string_view locale, std::string_view t) {
                      if (phrase != "full") got.emplace_back(phrase + ":" + std::string(locale), t);
                    });
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Texts{{"half:a", "p"}, {"half:c", "q"}, {"half:e", "r"}, {"one:e", "x"}}));
    for (const auto& [phrase, locale, want] :
         std::vector<std::tuple<std::string, std::string, const char*>>{{"one", "e", "x"},
                                                                        {"one", "a", nullptr},
                                                                        {"half", "c", "q"},
                                                                        {"half", "d", nullptr},
                                                                        {"none", "a", nullptr}}) {
      const std::string* found = table->text(phrase, TextHash{}(phrase), locale);
      if (want)
        EXPECT_TRUE(found && *found == want) << phrase << ":" << locale;
      else
        EXPECT_EQ(found, nullptr) << phrase << ":" << locale;
    }
    EXPECT_EQ(table->find("half")->size(), 3u);
  }
  EXPECT_EQ(first.table.find("full")->keys(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(*first.table.text("full", TextHash{}("full"), "d"), "4");
}

// A pool's names keep their ids and their views whatever is added after them, long or empty.
TEST(LocaleNames, NamesKeepTheirIdsAndViews) {
  Brambleworks::Localization::LocaleNames names;
  const auto fr = names.intern("fr");
  const std::string_view view = names.name(fr);
  const std::string long_name(100000, 'n');
  const auto big = names.intern(long_name);
  const auto empty = names.intern("");
  for (int i = 0; i < 50000; ++i) names.intern("l" + std::to_string(i));
  EXPECT_EQ(names.intern("fr"), fr);
  EXPECT_EQ(names.find("fr"), fr);
  EXPECT_EQ(names.name(fr).data(), view.data());
  EXPECT_EQ(names.name(big), long_name);
  EXPECT_EQ(names.name(empty), "");
  EXPECT_EQ(names.find(""), empty);
  EXPECT_EQ(names.find("l49999"), names.size() - 1);
  EXPECT_EQ(names.find("nope"), Brambleworks::Localization::LocaleNames::npos);
}

// Runs the record reader over csv-spectrum's cases and compares with their expected records.
TEST(CsvRecords, MatchesCsvSpectrum) {
  std::filesystem::path dir = std::filesystem::path("../shared/testdata/csv-spectrum");
  if (!std::filesystem::exists(dir / "csvs")) GTEST_SKIP() << "csv-spectrum not present at " << dir;
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "csvs")) {
    std::string name = entry.path().stem().string();
    // Its expected record has a different phone number than its CSV: an error in the suite.
    if (name == "location_coordinates") continue;
    std::ifstream csv_in(entry.path(), std::ios::binary), json_in(dir / "json" / (name + ".json"));
    std::stringstream csv, json_text;
    csv << csv_in.rdbuf();
    json_text << json_in.rdbuf();
    nlohmann::json expected = nlohmann::json::parse(json_text.str());
    CsvRecords read = read_csv_records(csv.str(), name);
    EXPECT_TRUE(read.problems.empty()) << name;
    ASSERT_FALSE(read.records.empty()) << name;
    const auto& header = read.records.front().cells;
    ASSERT_EQ(read.records.size() - 1, expected.size()) << name;
    for (std::size_t r = 0; r < expected.size(); ++r) {
      ASSERT_EQ(read.records[r + 1].cells.size(), header.size()) << name;
      for (std::size_t c = 0; c < header.size(); ++c)
        EXPECT_EQ(read.records[r + 1].cells[c], expected[r][header[c]].get<std::string>())
            << name << " row " << r;
    }
    ++checked;
  }
  EXPECT_GE(checked, 10);
}

}  // namespace
