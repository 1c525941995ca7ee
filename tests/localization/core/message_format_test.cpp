// Formatting ICU messages in several locales.
// Messages are formatted by ICU, so only where ICU is built.
#ifdef SKIMLARK_ICU

#include "brambleworks/core/message_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace Brambleworks::Localization {
namespace {

// 2024-03-05 14:30:00 UTC, shown in Berlin's time zone (15:30).
constexpr double kInstant = 1709649000000.0;

// Sets the time zone once for the whole suite, while googletest builds a new fixture, and with it
// a new formatter_, for each test. Whatever a formatter holds between calls therefore cannot pass
// from one test to another, but the zone is set through a static call and is shared.
class MessageFormat : public ::testing::Test {
 protected:
  // The date and time rows depend on this zone. Berlin is one hour ahead of UTC on 5 March, before
  // summer time starts.
  static void SetUpTestSuite() { ASSERT_TRUE(MessageFormatter::SetTimeZone("Europe/Berlin")); }
  MessageFormatter formatter_;
};

// Runs every row through the same formatter_, so locale, pattern and argument types change between
// calls on one object. Expected texts are compared exactly, down to the kind of space.
TEST_F(MessageFormat, FormatsInEachLocale) {
  // '#' is replaced by the count in the locale's own number format, so 1234 gives "1,234 coins".
  constexpr char kCoins[] = "{count, plural, one {# coin} other {# coins}}";
  // Russian chooses by the last digits: 1 and 21 take one, 3 takes few, 5 takes many. Whole
  // numbers do not reach other; the fraction 1.5 does.
  constexpr char kRussian[] = "{n, plural, one {# монета} few {# монеты} many {# монет} other {# монеты}}";
  // The zero, one and two branches have no '#', so their words stand without a number. From 3 on
  // the last two digits decide: 3 is few, 11 is many, and 100, ending in 00, is other.
  constexpr char kArabic[] =
      "{n, plural, zero {لا نقاط} one {نقطة} two {نقطتان} few {# نقاط} many {# نقطة} other {# نقطة}}";
  // 11 ends in 1 but takes other, giving "11th", while 22 takes two and gives "22nd".
  constexpr char kOrdinal[] = "{n, selectordinal, one {#st} two {#nd} few {#rd} other {#th}}";
  // The outer brace opens a select branch, the inner one the plural argument within it, and '#'
  // belongs to that plural. "they" has no branch, so select takes other and count 3 gives "their 3
  // coins".
  constexpr char kNested[] =
      "{player} found {pronoun, select, she {{count, plural, one {her # coin} other {her # coins}}} "
      "other {{count, plural, one {their # coin} other {their # coins}}}}";
  struct Case {
    const char* locale;
    const char* message;
    MessageArgs args;
    const char* expected;
  } cases[] = {
      // French, Arabic and English write narrow or plain no-break spaces (\u202f, \u00a0).
      {"en", kCoins, {{"count", 1}}, "1 coin"},
      {"en", kCoins, {{"count", 1234}}, "1,234 coins"},
      {"fr", "{count, plural, one {# pièce} other {# pièces}}", {{"count", 0}}, "0 pièce"},
      {"fr",
       "{count, plural, one {# pièce} many {# de pièces} other {# pièces}}",
       {{"count", 1000000}},
       "1\u202f000\u202f000 de pièces"},
      {"ru", kRussian, {{"n", 1}}, "1 монета"},
      {"ru", kRussian, {{"n", 3}}, "3 монеты"},
      {"ru", kRussian, {{"n", 5}}, "5 монет"},
      {"ru", kRussian, {{"n", 21}}, "21 монета"},
      {"ru", kRussian, {{"n", 1.5}}, "1,5 монеты"},
      {"ar", kArabic, {{"n", 0}}, "لا نقاط"},
      {"ar", kArabic, {{"n", 2}}, "نقطتان"},
      {"ar", kArabic, {{"n", 3}}, "٣ نقاط"},
      {"ar", kArabic, {{"n", 11}}, "١١ نقطة"},
      {"ar", kArabic, {{"n", 100}}, "١٠٠ نقطة"},
      {"en", kOrdinal, {{"n", 1}}, "1st"},
      {"en", kOrdinal, {{"n", 2}}, "2nd"},
      {"en", kOrdinal, {{"n", 3}}, "3rd"},
      {"en", kOrdinal, {{"n", 11}}, "11th"},
      {"en", kOrdinal, {{"n", 22}}, "22nd"},
      {"fr", "{n, selectordinal, one {#er} other {#e}}", {{"n", 1}}, "1er"},
      {"fr", "{n, selectordinal, one {#er} other {#e}}", {{"n", 2}}, "2e"},
      {"de",
       "{gender, select, female {Sie} male {Er} other {Es}} hat gewonnen",
       {{"gender", "female"}},
       "Sie hat gewonnen"},
      {"de",
       "{gender, select, female {Sie} male {Er} other {Es}} hat gewonnen",
       {{"gender", "robot"}},
       "Es hat gewonnen"},
      {"en", kNested, {{"player", "Ada"}, {"pronoun", "she"}, {"count", 1}}, "Ada found her 1 coin"},
      {"en", kNested, {{"player", "Kim"}, {"pronoun", "they"}, {"count", 3}}, "Kim found their 3 coins"},
      {"de", "{0} von {1}", {{"0", 3}, {"1", 10}}, "3 von 10"},
      {"de", "{x, number}", {{"x", 1234567.891}}, "1.234.567,891"},
      {"fr", "{x, number}", {{"x", 1234567.891}}, "1\u202f234\u202f567,891"},
      {"ar", "{x, number}", {{"x", 1234.5}}, "١٬٢٣٤٫٥"},
      {"de", "{p, number, ::currency/EUR}", {{"p", 1234.5}}, "1.234,50\u00a0€"},
      {"ja", "{p, number, ::currency/JPY}", {{"p", 1234}}, "￥1,234"},
      {"en", "{p, number, ::currency/USD}", {{"p", 0.99}}, "$0.99"},
      {"fr", "{r, number, percent}", {{"r", 0.25}}, "25\u00a0%"},
      {"ar", "{r, number, percent}", {{"r", 0.25}}, "٢٥٪؜"},
      {"en", "{n, number, ::compact-short}", {{"n", 1234567}}, "1.2M"},
      {"ja", "{n, number, ::compact-short}", {{"n", 1234567}}, "123万"},
      {"de", "{d, date, ::yMMMMd}", {{"d", MessageValue::Date(kInstant)}}, "5. März 2024"},
      {"ja", "{d, date, ::yMMMMd}", {{"d", MessageValue::Date(kInstant)}}, "2024年3月5日"},
      {"en", "{d, date, ::yMMMd}", {{"d", MessageValue::Date(kInstant)}}, "Mar 5, 2024"},
      {"de", "{d, time, ::Hm}", {{"d", MessageValue::Date(kInstant)}}, "15:30"},
      {"en", "{d, time, ::hm}", {{"d", MessageValue::Date(kInstant)}}, "3:30\u202fPM"},
      {"ru", "{d, date, ::MMMMd}", {{"d", MessageValue::Date(kInstant)}}, "5 марта"},
  };
  for (const Case& c : cases) {
    // Fresh strings keep an earlier row's result or error out of this row's checks.
    std::string out, error;
    EXPECT_TRUE(formatter_.Format(c.locale, c.message, c.args, out, error))
        << c.locale << " " << c.message << ": " << error;
    EXPECT_EQ(out, c.expected) << c.locale << " " << c.message;
  }
}

TEST_F(MessageFormat, BadMessageIsRefusedWithWhereItFails) {
  // Filled beforehand, so that a failed Format that clears or half writes the output is told apart
  // from one that leaves it alone.
  std::string out = "kept", error;
  // The last brace closes the "one" branch, which leaves the plural argument itself open.
  EXPECT_FALSE(formatter_.Format("en", "{count, plural, one {# coin}", {{"count", 1}}, out, error));
  EXPECT_EQ(out, "kept");
  EXPECT_THAT(error, ::testing::StartsWith("U_"));
  EXPECT_THAT(error, ::testing::HasSubstr("offset"));
  // Parses needs no arguments. The braces balance here, so the refusal comes from the plural's
  // structure.
  EXPECT_FALSE(formatter_.Parses("en", "{n, plural, one {#}}", error));  // no "other" case
  EXPECT_TRUE(formatter_.Parses("en", "no arguments at all", error));
}

// Changes one argument at a time under an unchanged message: first who, then n. A kept result
// matched on the message alone, or on one of the arguments, would give an old text here. The name
// is also passed as a std::string, a string_view and a literal.
TEST_F(MessageFormat, RepeatedArgumentsGiveTheKeptResultAndNewOnesANewOne) {
  std::string out, error;
  const std::string name = "Ada";
  ASSERT_TRUE(formatter_.Format("en", "{who} has {n}", {{"who", name}, {"n", 2}}, out, error));
  EXPECT_EQ(out, "Ada has 2");
  ASSERT_TRUE(
      formatter_.Format("en", "{who} has {n}", {{"who", std::string_view("Bo")}, {"n", 2}}, out, error));
  EXPECT_EQ(out, "Bo has 2");
  ASSERT_TRUE(formatter_.Format("en", "{who} has {n}", {{"who", "Bo"}, {"n", 3}}, out, error));
  EXPECT_EQ(out, "Bo has 3");
  // Beyond the arguments held in place.
  MessageArgs many;
  // Each letter serves as both name and value, so a lost or swapped argument shows in the joined
  // text.
  for (const char* n : {"a", "b", "c", "d", "e", "f"}) many.set(n, n);
  ASSERT_TRUE(formatter_.Format("fr", "{a}{b}{c}{d}{e}{f}", many, out, error));
  EXPECT_EQ(out, "abcdef");
  EXPECT_FALSE(MessageFormatter::SetTimeZone("Nowhere/Atlantis"));
}

}  // namespace
}  // namespace Brambleworks::Localization

#endif  // SKIMLARK_ICU
