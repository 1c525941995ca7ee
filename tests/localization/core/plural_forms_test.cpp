/*
 * Parses gettext Plural-Forms headers and evaluates their expressions, checking results, error
 * texts and limits. The strongest check writes a catalogue per language, compiles it with msgfmt
 * and compares the form chosen here with dngettext's for each count from 0 to 1000. That
 * comparison changes the process's locale and the LANGUAGE variable, and is skipped where its
 * tools are absent. The last test takes a broken header through parse_po, where it becomes a
 * reported problem and the default rule is used.
 */
#include "brambleworks/core/plural_forms.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "brambleworks/core/po_parser.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace Brambleworks::Localization::Source;

// Parse returns either the forms or an error text. An error is recorded as a test failure and
// default forms are returned, so the calling test can go on without an exception from std::get.
PluralForms Parsed(std::string_view header) {
  auto forms = PluralForms::Parse(header);
  if (auto* error = std::get_if<std::string>(&forms)) ADD_FAILURE() << header << ": " << *error;
  return std::get_if<PluralForms>(&forms) ? std::get<PluralForms>(forms) : PluralForms();
}

// The Plural-Forms of gettext's own catalogues for the languages the comparison runs on.
struct Language {
  const char* code;
  const char* forms;
} const kLanguages[] = {
    {"ar",
     "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;"},
    {"pl", "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"},
    {"ru",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : "
     "2);"},
    {"fr", "nplurals=2; plural=(n > 1);"},
    {"ja", "nplurals=1; plural=0;"},
    {"ga", "nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && n<11) ? 3 : 4;"},
};

// Holds the evaluator to C's precedence and unsigned arithmetic. With n = 7, !n + !!n * 2 is 0 + 1
// * 2, so form 2. Where C gives no answer, as in division by zero, or the value is not below
// nplurals, the index is 0.
TEST(PluralForms, EvaluatesLikeC) {
  struct Case {
    const char* header;
    unsigned long n;
    unsigned long index;
  } cases[] = {
      {"nplurals=2; plural=n != 1;", 1, 0},
      {"nplurals=2; plural=n != 1;", 0, 1},
      {"nplurals=6; plural=1 + 2 * 3 - 4 / 2 % 3;", 0, 5},  // 1 + 6 - ((4 / 2) % 3)
      {"nplurals=3; plural=!n + !!n * 2;", 0, 1},
      {"nplurals=3; plural=!n + !!n * 2;", 7, 2},
      {"nplurals=2; plural=n >= 2 && n <= 4 || n == 9;", 9, 1},
      {"nplurals=2;plural=n<=1?0:1", 1, 0},             // no blanks, no final ';'
      {"nplurals=3; plural=0 ? 1 : 1 ? 2 : 0;", 5, 2},  // ?: groups to the right
      {"nplurals=2; plural=n - 2 > 5;", 1, 1},          // unsigned: 1 - 2 wraps
      {"nplurals=2; plural=n / 0;", 4, 0},              // division by zero
      {"nplurals=2; plural=n % (n - n);", 4, 0},
      {"nplurals=2; plural=n;", 7, 0},                 // past the last form
      {" plural=n==1 ? 0 : 1 ; nplurals = 2 ", 2, 1},  // fields in either order
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.header).Index(c.n), c.index) << c.header << " n=" << c.n;
  // Default forms follow n != 1: one takes form 0, two takes form 1.
  EXPECT_EQ(PluralForms().Index(1), 0u);
  EXPECT_EQ(PluralForms().Index(2), 1u);
}

TEST(PluralForms, MalformedHeadersSayWhatIsWrong) {
  struct Case {
    // A std::string, since the nesting and length rows are built at run time.
    std::string header;
    const char* error;
  } cases[] = {
      {"plural=n != 1;", "no nplurals="},
      {"nplurals=2;", "no plural="},
      {"nplurals=0; plural=0;", "nplurals must be a number from 1 to 100"},
      {"nplurals=x; plural=0;", "nplurals must be a number from 1 to 100"},
      {"nplurals=2; plural=n >;", "the expression ends early"},
      {"nplurals=2; plural=n ? 1;", "expected ':'"},
      {"nplurals=2; plural=(n;", "expected ')'"},
      {"nplurals=2; plural=n m;", "unexpected 'm' at offset 2"},
      {"nplurals=2; plural=x;", "expected n, a number, '!' or '('"},
      {"nplurals=2; plural=1234567890123456789;", "longer than 18 digits"},
      {"nplurals=2; plural=" + std::string(100, '(') + "n" + std::string(100, ')') + ";",
       "nesting deeper than 64"},
      {"nplurals=2; plural=" + std::string(3000, '!') + "n;", "longer than 2048 bytes"},
  };
  for (const Case& c : cases) {
    auto forms = PluralForms::Parse(c.header);
    // ASSERT stops here if a header was accepted, since std::get on the other alternative would
    // throw.
    ASSERT_TRUE(std::holds_alternative<std::string>(forms)) << c.header;
    // Looks for a part of the message, so its wording around that part may change. The header is
    // cut to 60 bytes to keep the 3000-character row readable in a failure.
    EXPECT_NE(std::get<std::string>(forms).find(c.error), std::string::npos)
        << c.header.substr(0, 60) << ": " << std::get<std::string>(forms);
  }
}

// Builds a PO text whose plural entry has exactly nplurals forms, each reading "form i", so the
// text a look-up returns names the index that was chosen. For pl that is msgstr[0] to msgstr[2].
// The doubled backslashes leave a \n escape inside the PO strings, followed by a real line end.
std::string Catalogue(const Language& language) {
  return std::string("msgid \"\"\nmsgstr \"\"\n\"Language: ") + language.code +
         "\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " + language.forms +
         "\\n\"\n\nmsgid \"one coin\"\nmsgid_plural \"coins\"\n" +
         [&] {
           std::string forms;
           for (unsigned long i = 0; i < Parsed(language.forms).nplurals(); ++i)
             forms += "msgstr[" + std::to_string(i) + "] \"form " + std::to_string(i) + "\"\n";
           return forms;
         }() +
         "\nmsgid \"hello\"\nmsgstr \"hi\"\n";
}

TEST(PluralForms, PicksTheSameFormAsGettextOnCompiledCatalogues) {
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  std::filesystem::path msgfmt = "/usr/bin/msgfmt";
  if (!std::filesystem::exists(msgfmt)) GTEST_SKIP() << "msgfmt (gettext) is not installed";
  test_support::TempDir dir;
  const char* previous = std::setlocale(LC_MESSAGES, nullptr);
  // Copied because a later setlocale call may overwrite the string that the query returned.
  std::string restore = previous ? previous : "C";
  // gettext reads catalogues only under a locale other than C; LANGUAGE then picks the catalogue.
  if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  for (const Language& language : kLanguages) {
    // A domain for each language keeps the catalogue gettext loaded for one from being used for
    // the next.
    std::string domain = std::string("plural-test-") + language.code;
    // gettext looks for <folder>/<language>/LC_MESSAGES/<domain>.mo under the bound folder, so the
    // compiled file must lie exactly here.
    std::filesystem::path folder = dir.path() / language.code / "LC_MESSAGES";
    std::filesystem::create_directories(folder);
    std::string po_text = Catalogue(language);
    test_support::write_file(dir.path() / (domain + ".po"), po_text);
    test_support::ChildResult compiled =
        test_support::run_child({msgfmt.string(), "-o", (folder / (domain + ".mo")).string(),
                                 (dir.path() / (domain + ".po")).string()},
                                dir.path());
    ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
    bindtextdomain(domain.c_str(), dir.path().c_str());
    // Asks for UTF-8 whatever the locale's charset, so the bytes can be compared directly.
    bind_textdomain_codeset(domain.c_str(), "UTF-8");
    setenv("LANGUAGE", language.code, 1);

    PoParse parse = parse_po(po_text, "test.po");
    ASSERT_TRUE(parse.problems.empty()) << parse.problems.front().to_string();
    // The rules look at n%10 and n%100, so this range goes through each pair of last digits
    // several times.
    for (unsigned long n = 0; n <= 1000; ++n) {
      // Forms are stored under the msgid with the index in brackets. For ru and n = 21, 21%10 is 1
      // and 21%100 is not 11, so the key is "one coin[0]".
      std::string ours =
          *parse.translations.find("one coin[" + std::to_string(parse.plural_forms.Index(n)) + "]")
               ->find(language.code);
      // ASSERT ends at the first difference; one wrong rule could otherwise print hundreds of
      // failures.
      ASSERT_EQ(ours, dngettext(domain.c_str(), "one coin", "coins", n)) << language.code << " n=" << n;
    }
  }
  unsetenv("LANGUAGE");
  std::setlocale(LC_MESSAGES, restore.c_str());
}

// The offset counts from the start of the expression, not of the header: "n%10==1 ? 0 :" is 13
// characters long. All three forms stay stored, though the default rule can pick just the first
// two.
TEST(PluralForms, AnUnreadableHeaderIsAProblemOfTheFileAndTheEntriesStillLoad) {
  PoParse parse = parse_po(
      "msgid \"\"\nmsgstr \"Language: ru\\nPlural-Forms: nplurals=3; plural=n%10==1 ? 0 :;\\n\"\n\n"
      "msgid \"coin\"\nmsgid_plural \"coins\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\nmsgstr[2] \"c\"\n\n"
      "msgid \"hello\"\nmsgstr \"privet\"\n",
      "ru.po");
  ASSERT_EQ(parse.problems.size(), 1u);
  EXPECT_EQ(
      parse.problems[0].to_string(),
      "ru.po:1: the header's Plural-Forms cannot be read: the expression ends early at offset 13 of the "
      "plural expression; plural texts are chosen by gettext's default, n != 1");
  EXPECT_EQ(*parse.translations.find("hello")->find("ru"), "privet");
  EXPECT_EQ(*parse.translations.find("coin[2]")->find("ru"), "c");
  EXPECT_EQ(parse.plural_forms.Index(5), 1u);
}

}  // namespace
