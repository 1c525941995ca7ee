/*
 * Checks composite format strings, in which numbered placeholders in braces are replaced by
 * arguments, against exact expected text. Most checks are rows of a table: each row carries a
 * format, its arguments and the wanted result, and one parameterized body runs them all. The rows
 * are grouped into text, numbers and malformed formats, so a new rule usually needs a row and no
 * new code. Two plain tests at the end cover what a row can't express: the call that reports
 * failure as an empty optional, and the variadic call that takes ordinary values directly.
 */
#include "brambleworks/core/composite_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Brambleworks::Common {
namespace {

// Has no stream operator or conversion to string, so its ToString() is the one way to get text
// from it.
struct Named {
  std::string name;
  std::string ToString() const { return name; }
};

struct Case {
  const char* name;  // the test's name: what the case shows
  const char* format;
  std::vector<FormatArg> args;
  const char* expected;
};

class CompositeFormatCases : public ::testing::TestWithParam<Case> {};

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique
// within an instantiation. Without this function the cases would be listed by number.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

TEST_P(CompositeFormatCases, Formats) {
  const Case& c = GetParam();
  EXPECT_EQ(CompositeFormat(c.format, c.args), c.expected) << "format: " << c.format;
}

// In "{{0}} {{{0}}}" each doubled brace yields one literal brace, so the first 0 is plain text and
// only the innermost {0} is replaced. Alignment pads to a minimum width, on the left when
// positive: "ab" in width 5 gets three spaces. The accented letter is two bytes but one character,
// so width 3 adds two spaces, not one.
INSTANTIATE_TEST_SUITE_P(
    Texts, CompositeFormatCases,
    ::testing::Values(
        Case{"PlainText", "plain text", {}, "plain text"},
        Case{"TwoArguments", "{0} and {1}", {"fr", "de"}, "fr and de"},
        Case{"RepeatedArgument", "{1}{0}{1}", {"a", "b"}, "bab"},
        Case{"EscapedBraces", "{{0}} {{{0}}}", {"x"}, "{0} {x}"},
        Case{"NullIsEmpty", "[{0}]", {nullptr}, "[]"},
        Case{"BooleansAsWords", "{0}|{1}", {true, false}, "True|False"}, Case{"Character", "{0}", {'c'}, "c"},
        Case{"AlignedRightAndLeft", "{0,5}|{0,-5}|", {"ab"}, "   ab|ab   |"},
        Case{"AlignmentCountsCharacters", "{0,3}", {"\xc3\xa9"}, "  \xc3\xa9"},
        Case{"TextIgnoresSpecifier", "{0:0.00}", {"text ignores specifiers"}, "text ignores specifiers"}),
    CaseName);

// The rounding rows pick values where methods disagree. The double nearest 2.675 lies slightly
// below it, so rounding the exact binary value would give 2.67; the expected 2.68 rounds the short
// decimal form. 12.25 and 1234.5 are exact ties, which rounding to even would turn into 12.2 and
// 1234.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CompositeFormatCases,
    ::testing::Values(
        Case{"Int", "{0}", {42}, "42"}, Case{"NegativeLong", "{0}", {-7LL}, "-7"},
        Case{"LongMinimum", "{0}", {std::numeric_limits<long long>::min()}, "-9223372036854775808"},
        Case{"UnsignedMaximum", "{0}", {18446744073709551615ULL}, "18446744073709551615"},
        Case{"FloatHalf", "{0}", {3.5f}, "3.5"}, Case{"FloatTenth", "{0}", {0.1f}, "0.1"},
        Case{"DoubleTenth", "{0}", {0.1}, "0.1"},
        Case{"FloatShortestDigits", "{0}", {16.6666679f}, "16.666668"},
        Case{"NaN", "{0}", {std::nanf("")}, "NaN"},
        Case{"NegativeInfinity", "{0}", {-std::numeric_limits<double>::infinity()}, "-Infinity"},
        Case{"FixedFloat", "{0:0.00}", {3.5f}, "3.50"}, Case{"FixedZero", "{0:0.00}", {0.0f}, "0.00"},
        Case{"FixedRoundsHalfAway", "{0:0.00}", {2.675}, "2.68"},
        Case{"FixedNegativeZeroDropsSign", "{0:0.00}", {-0.001}, "0.00"},
        Case{"FixedNegativeRoundsAway", "{0:0.00}", {-1.005}, "-1.01"},
        Case{"FixedRoundsUpToNextTen", "{0:0.00}", {9.999}, "10.00"},
        Case{"FixedInt", "{0:0.00}", {7}, "7.00"},
        Case{"FourPlacesRounds", "{0:0.0000}", {0.123456789}, "0.1235"},
        Case{"FourPlacesPads", "{0:0.0000}", {12.5f}, "12.5000"},
        Case{"FourPlacesTiny", "{0:0.0000}", {1e-7}, "0.0000"},
        Case{"OptionalDigitsKept", "{0:0.##}", {1.5}, "1.5"},
        Case{"OptionalDigitsDropped", "{0:0.##}", {2.0}, "2"},
        Case{"NoLeadingZero", "{0:#.00}", {0.5}, ".50"}, Case{"ZeroPadded", "{0:000}", {7}, "007"},
        Case{"NoDecimalsRounds", "{0:0}", {1234.5}, "1235"},
        Case{"Grouped", "{0:#,##0}", {1234567}, "1,234,567"}, Case{"Percent", "{0:0%}", {0.25}, "25%"},
        Case{"QuotedSuffix", "{0:0.0 'ms'}", {12.25}, "12.3 ms"}, Case{"LiteralOnly", "{0:abc}", {5}, "abc"},
        Case{"StandardFixed", "{0:F2}", {3.14159}, "3.14"},
        Case{"StandardNumber", "{0:N1}", {1234.56}, "1,234.6"},
        Case{"StandardDecimal", "{0:D5}", {42}, "00042"}, Case{"HexUpper", "{0:X}", {255}, "FF"},
        Case{"HexLowerPadded", "{0:x4}", {255}, "00ff"}, Case{"StandardGeneral", "{0:G}", {2.5}, "2.5"},
        Case{"HugeFixed", "{0:0.00}", {1e21}, "1000000000000000000000.00"}),
    CaseName);

// Malformed formats come back exactly as they were given.
INSTANTIATE_TEST_SUITE_P(
    Malformed, CompositeFormatCases,
    ::testing::Values(
        Case{"LoneOpen", "{", {"a"}, "{"}, Case{"LoneClose", "}", {"a"}, "}"},
        Case{"Unclosed", "a {0", {"a"}, "a {0"}, Case{"IndexOutOfRange", "{1}", {"only one"}, "{1}"},
        Case{"NoArguments", "{0}", {}, "{0}"}, Case{"NegativeIndex", "{-1}", {"a"}, "{-1}"},
        Case{"NotAnIndex", "{x}", {"a"}, "{x}"}, Case{"BraceInSpecifier", "{0:0{}", {1}, "{0:0{}"},
        Case{"EmptyAlignment", "{0,}", {"a"}, "{0,}"},
        Case{"AlignmentTooWide", "{0,99999}", {"a"}, "{0,99999}"}, Case{"HalfEscaped", "{{0}", {"a"}, "{{0}"},
        Case{"DecimalOfFraction", "{0:D2}", {1.5}, "{0:D2}"}, Case{"UnknownStandard", "{0:Q}", {1}, "{0:Q}"},
        Case{"PrecisionTooLarge", "{0:F100}", {1.0}, "{0:F100}"},
        Case{"IndexTooLarge", "{9999999999}", {"a"}, "{9999999999}"}),
    CaseName);

// With one argument, index 1 is out of range. The empty optional lets a caller tell that failure
// from a valid result, which the text "{1}" alone would not.
TEST(CompositeFormat, TryReportsMalformedAsNone) {
  const FormatArg args[] = {FormatArg(1)};
  EXPECT_EQ(TryCompositeFormat("{0}", args), "1");
  EXPECT_EQ(TryCompositeFormat("{1}", args), std::nullopt);
}

TEST(CompositeFormat, ValuesUseTheirOwnTextForm) {
  Named fr{"fr"};
  std::optional<Named> none;
  const Named* null_pointer = nullptr;
  std::string owned = "kept";
  // The empty optional and the null pointer each give empty text, leaving three slashes in a row,
  // while &fr is followed to the object and prints its name.
  EXPECT_EQ(Format("{0}/{1}/{2}/{3}/{4}", fr, none, null_pointer, &fr, owned), "fr///fr/kept");
  EXPECT_EQ(Format("{0} {1} {2}", 1.25f, 2u, std::string_view("v")), "1.25 2 v");
}

}  // namespace
}  // namespace Brambleworks::Common
