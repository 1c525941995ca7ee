/*
 * Compares web_compat's to_chars and from_chars with the standard library's, using the library's
 * answer as the expected one. For writing, native and ours format the same value and compare
 * counts the formats whose texts differ; each test adds up these counts and expects zero. For
 * reading, both parsers get the same text and must agree on the error code, the stopping place and
 * the value.
 */
#include "web/compat/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

// The web build's floating-point <charconv> must write and read exactly what this build's
// standard library does.

namespace {

template <class F>
std::string native(F value, std::chars_format format, bool plain) {
  // 400 characters hold the longest fixed form: the largest double has 309 digits before the
  // point, and 5e-324 takes 326 characters.
  char buffer[400];
  auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value)
                      : std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return std::string(buffer, result.ptr);
}

template <class F>
std::string ours(F value, std::chars_format format) {
  char buffer[400];
  auto result = web_compat::to_chars(buffer, buffer + sizeof buffer, value, format);
  EXPECT_EQ(result.ec, std::errc());
  return std::string(buffer, result.ptr);
}

// Counts the values on which the two differ, printing the first few.
template <class F>
int compare(F value, int& shown) {
  int differences = 0;
  const std::chars_format formats[] = {std::chars_format::general, std::chars_format::scientific,
                                       std::chars_format::fixed};
  for (std::chars_format format : formats) {
    // General is checked against the library's overload that takes no format, not against its own
    // general format.
    std::string expected = native(value, format, format == std::chars_format::general);
    std::string actual = ours(value, format);
    // Comparing text rather than numbers tells -0 from 0 and lets NaN be checked too.
    if (expected != actual) {
      ++differences;
      // The caller passes the same counter for a whole test, so at most five mismatches are
      // printed while all are counted.
      if (shown++ < 5) ADD_FAILURE() << "expected " << expected << ", got " << actual;
    }
  }
  return differences;
}

TEST(FloatChars, FloatsWriteAsTheStandardLibraryWrites) {
  int shown = 0, differences = 0;
  // Bit patterns spread over every exponent, the neighbours of every power of two (where the
  // rounding interval is lopsided) and the special values.
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 28657) {
    // The 64-bit counter can pass 0xFFFFFFFF and end the loop, where a 32-bit one would wrap. Each
    // exponent covers 8388608 patterns, so a step of 28657 samples it about 292 times.
    differences += compare(std::bit_cast<float>(static_cast<std::uint32_t>(bits)), shown);
  }
  // 2^-149 is the smallest positive float and 2^127 the largest power of two a float holds.
  for (int e = -149; e <= 127; ++e) {
    float p = std::ldexp(1.0f, e);
    // 1e38f * 10 overflows to infinity, so the second nextafter steps upwards.
    for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, 1e38f * 10)})
      differences += compare(v, shown) + compare(-v, shown);
  }
  for (float v : {0.0f, -0.0f, 0.1f, 1.0f / 3, 123456790.0f, 1e20f, 1e-5f, 100.0f,
                  std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()})
    differences += compare(v, shown) + compare(-v, shown);
  EXPECT_EQ(differences, 0);
}

TEST(FloatChars, DoublesWriteAsTheStandardLibraryWrites) {
  int shown = 0, differences = 0;
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(11);
  for (int i = 0; i < 60000; ++i) differences += compare(std::bit_cast<double>(random()), shown);
  for (int i = 0; i < 20000; ++i) {
    // Values a game shows: money, times, scales.
    double v = static_cast<double>(random() % 2000000) / std::pow(10.0, static_cast<int>(random() % 8));
    // For example, 1234567 divided by 10^2 gives 12345.67.
    differences += compare(v, shown);
  }
  for (int e = -1074; e <= 1023; e += 7) differences += compare(std::ldexp(1.0, e), shown);
  // Includes values that fall between doubles: 9007199254740993 is 2^53 + 1 and is stored as
  // 9007199254740992.
  for (double v : {0.0, -0.0, 0.1, 1e23, 5e-324, 1.7976931348623157e308, 9007199254740993.0})
    differences += compare(v, shown);
  EXPECT_EQ(differences, 0);
}

TEST(FloatChars, TooSmallABufferIsAnError) {
  char buffer[4];
  // The text 1.25e-07 needs eight characters and the buffer has four; the returned pointer must
  // then be the buffer's end.
  auto result = web_compat::to_chars(buffer, buffer + sizeof buffer, 1.25e-7);
  EXPECT_EQ(result.ec, std::errc::value_too_large);
  EXPECT_EQ(result.ptr, buffer + sizeof buffer);
}

TEST(FloatChars, ReadsAsTheStandardLibraryReads) {
  // Several texts are valid only in part: "1e+" gives 1 and stops before the e, and "0x1p3" gives
  // 0 and stops at the x. "3.4028236e38" and "1e-46" fit a double but are out of range for a
  // float.
  const std::string_view cases[] = {
      "0",      "-0",        "1.5",     "-2.25e3",      "1e400",    "-1e400",
      "1e-400", "4.9e-324",  ".5",      "5.",           ".",        "-",
      "+1",     " 1",        "1e",      "1e+",          "1e+5x",    "0x1p3",
      "inf",    "-Infinity", "infx",    "nan",          "NaN(abc)", "nan(",
      "abc",    "",          "12.34.5", "3.4028236e38", "1e-46",    "007",
  };
  for (std::string_view text : cases) {
    // No case spells -7, so a parser that reports success without storing a value is caught.
    double expected = -7, actual = -7;
    auto e = std::from_chars(text.data(), text.data() + text.size(), expected);
    auto a = web_compat::from_chars(text.data(), text.data() + text.size(), actual);
    EXPECT_EQ(a.ec, e.ec) << text;
    EXPECT_EQ(a.ptr - text.data(), e.ptr - text.data()) << text;
    // Values are compared only after a successful read, and NaN is left out because it never
    // equals itself.
    if (e.ec == std::errc() && !std::isnan(expected)) {
      EXPECT_EQ(actual, expected) << text;
    }

    float expected_f = -7, actual_f = -7;
    auto ef = std::from_chars(text.data(), text.data() + text.size(), expected_f);
    auto af = web_compat::from_chars(text.data(), text.data() + text.size(), actual_f);
    EXPECT_EQ(af.ec, ef.ec) << text << " (float)";
    EXPECT_EQ(af.ptr - text.data(), ef.ptr - text.data()) << text << " (float)";
    if (ef.ec == std::errc() && !std::isnan(expected_f)) {
      EXPECT_EQ(actual_f, expected_f) << text << " (float)";
    }
  }
}

}  // namespace
