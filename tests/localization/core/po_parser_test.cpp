/*
 * Parses gettext PO text and checks both what is stored and what is reported. Texts go into a
 * translation table by phrase and locale, while faults are collected as problems with a file, a
 * line and a reason, so one bad entry does not stop the rest. The locale comes from the header
 * unless the caller passes one. The tests share one French catalogue for the regular cases and
 * build small texts for the faults.
 */
#include "brambleworks/core/po_parser.h"

#include <gtest/gtest.h>

namespace {

using namespace Brambleworks::Localization::Source;

using Texts = std::vector<std::pair<std::string, std::string>>;

// Every (phrase, text) stored for `locale`, in table order.
Texts texts_for(const TranslationTable& table, std::string_view locale) {
  Texts out;
  // Phrases without a text in this locale are left out, so comparing the whole list also catches
  // entries that should not have been stored.
  for (const auto& [phrase, texts] : table)
    if (const std::string* text = texts.find(locale)) out.emplace_back(phrase, *text);
  return out;
}

// A raw string, so the backslashes reach the parser as they stand and its own escape handling is
// tested: \101 is octal for A and \x42 is hexadecimal for B.
constexpr std::string_view kFrench = R"po(# French translations of the demo.
# Copyright (C) the translators.
#
msgid ""
msgstr ""
"Project-Id-Version: demo 1.0\n"
"Language: fr_FR\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\n"

#. The greeting on the start screen.
#: scenes/demo.json:12
msgid "hello"
msgstr "Bonjour"

#, c-format
msgid "score"
msgstr ""
"Score : "
"%d\tpoints\n"
"\"record\" \\ \101\x42"

msgctxt "menu"
msgid "Open"
msgstr "Ouvrir"

msgctxt "door"
msgid "Open"
msgstr "Ouverte"

#, fuzzy
msgid "quit"
msgstr "Quitter ?"

msgid "untranslated"
msgstr ""

msgid "%d coin"
msgid_plural "%d coins"
msgstr[0] "%d pièce"
msgstr[1] "%d pièces"

#~ msgid "old"
#~ msgstr "ancien"
)po";

// A context is put before the msgid with the byte \x04 between them, which keeps the two "Open"
// entries apart. The first plural form is stored twice, under the bare msgid and under "[0]". The
// fuzzy, untranslated and obsolete entries give no text.
TEST(PoParse, ReadsEntriesContextsPluralsAndEscapes) {
  PoParse parse = parse_po(kFrench, "fr.po");
  // The streamed message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(parse.problems.empty()) << parse.problems.front().to_string();
  EXPECT_EQ(parse.language, "fr-FR");
  EXPECT_EQ(texts_for(parse.translations, "fr-FR"), (Texts{{"hello", "Bonjour"},
                                                           {"score", "Score : %d\tpoints\n\"record\" \\ AB"},
                                                           {"menu\x04Open", "Ouvrir"},
                                                           {"door\x04Open", "Ouverte"},
                                                           {"%d coin", "%d pièce"},
                                                           {"%d coin[0]", "%d pièce"},
                                                           {"%d coin[1]", "%d pièces"}}));
}

// The argument decides where the texts are stored, yet language still reports the header's value
// with '_' turned into '-'.
TEST(PoParse, LocaleArgumentOverridesTheHeader) {
  PoParse parse = parse_po(kFrench, "fr.po", "fr");
  EXPECT_EQ(parse.language, "fr-FR");
  EXPECT_EQ(texts_for(parse.translations, "fr").size(), 7u);
  EXPECT_TRUE(texts_for(parse.translations, "fr-FR").empty());
}

TEST(PoParse, WithoutAnyLocaleNothingIsStored) {
  PoParse parse = parse_po("msgid \"a\"\nmsgstr \"b\"\n", "x.po");
  // ASSERT, because the next line reads the first problem.
  ASSERT_EQ(parse.problems.size(), 1u);
  EXPECT_EQ(parse.problems[0].reason.substr(0, 26), "the texts have no locale: ");
  EXPECT_TRUE(parse.translations.empty());
}

// Puts one fault in each broken entry and expects one problem for each, in line order. A string
// fault is reported at the string's own line, a missing msgstr at its msgid. Of the two "one"
// entries the first is kept, so "Encore" is not stored.
TEST(PoParse, ReportsBadEntriesAndLoadsTheRest) {
  std::string text =
      "msgid \"one\"\n"  // 1
      "msgstr \"Un\"\n"  // 2
      "\n"
      "msgid \"two\"\n"  // 4: not closed
      "msgstr \"Deux\n"  // 5
      "\n"
      "msgid \"three\"\n"      // 7: unknown escape
      "msgstr \"Tr\\qois\"\n"  // 8
      "\n"
      "msgstr \"orphan\"\n"  // 10: no msgid
      "\n"
      "msgid \"one\"\n"  // 12: duplicate
      "msgstr \"Encore\"\n"
      "\n"
      "msgid \"four\"\n"  // 15: no msgstr
      "\n"
      "msgid \"apple\"\n"  // 17
      "msgid_plural \"apples\"\n"
      "msgstr[1] \"pommes\"\n"  // 19: forms out of order
      "\n"
      "msgid \"latin\"\n"  // 21: not UTF-8
      "msgstr \"\xE9t\xE9\"\n"
      "\n"
      "bogus line\n"      // 24
      "msgid \"five\"\n"  // 25: a keyword after a broken entry starts afresh
      "msgstr \"Cinq\"\n";
  PoParse parse = parse_po(text, "bad.po", "fr");
  std::vector<std::pair<int, std::string>> where;
  for (const auto& p : parse.problems) {
    EXPECT_EQ(p.file, "bad.po");
    where.emplace_back(p.line, p.reason.substr(0, 24));
  }
  // Reasons are compared by their first 24 characters, enough to tell the faults apart without
  // fixing the full wording.
  EXPECT_EQ(where, (std::vector<std::pair<int, std::string>>{{5, "the string is not closed"},
                                                             {8, "unknown escape \\q; the e"},
                                                             {10, "msgstr without a msgid; "},
                                                             {12, "the msgid 'one' is alrea"},
                                                             {15, "the entry has no msgstr;"},
                                                             {19, "plural forms must be num"},
                                                             {21, "the entry is not valid U"},
                                                             {24, "unexpected 'bogus': expe"}}));
  EXPECT_EQ(texts_for(parse.translations, "fr"), (Texts{{"one", "Un"}, {"five", "Cinq"}}));
}

TEST(PoParse, EveryLineEndEndsALine) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    // PrintToString writes the control characters as escapes, so the trace shows which line end
    // failed.
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    const std::string e(end);
    PoParse parse = parse_po("msgid \"one\"" + e + "msgstr \"Un\"" + e + e + "bogus" + e + e +
                                 "msgid \"two\"" + e + "msgstr \"\"" + e + "\"Deux\"" + e,
                             "cr.po", "fr");
    EXPECT_EQ(texts_for(parse.translations, "fr"), (Texts{{"one", "Un"}, {"two", "Deux"}}));
    ASSERT_EQ(parse.problems.size(), 1u);
    EXPECT_EQ(parse.problems[0].line, 4);
  }
}

// Another charset is reported once, at the header's line and with its name in lower case, and the
// entries are still loaded.
TEST(PoParse, ReportsAnotherCharset) {
  PoParse parse = parse_po(
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
      "l.po", "de");
  ASSERT_EQ(parse.problems.size(), 1u);
  EXPECT_EQ(parse.problems[0].line, 1);
  EXPECT_NE(parse.problems[0].reason.find("charset iso-8859-1"), std::string::npos);
  EXPECT_EQ(texts_for(parse.translations, "de"), (Texts{{"a", "b"}}));
}

}  // namespace
