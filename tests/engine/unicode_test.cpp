#include "engine/internal/unicode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

// The generated tables stand in for ICU where it is absent: here they must give ICU's answers,
// for every code point, every sigma context and every language code.

namespace engine {
namespace {

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

class UnicodeTables : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef SKIMLARK_ICU
    GTEST_SKIP() << "no ICU in this build to check the tables against";
#endif
  }
};

TEST_F(UnicodeTables, LowerCaseEveryCodePointAndSigmaContextAsIcu) {
  const std::string sigma = "\u03A3";
  int mismatches = 0;
  for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // The code point alone, then as what stands between a letter and a sigma (ignorable or
    // not), before a sigma (cased or not) and after one (whether the sigma ends a word).
    for (const std::string& text : {utf8(c), "A" + utf8(c) + sigma, utf8(c) + sigma, "A" + sigma + utf8(c)}) {
      if (unicode_tables::lower_case(text) != lower_case(text)) {
        ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << " in \"" << text << "\"";
        ++mismatches;
      }
    }
  }
}

TEST_F(UnicodeTables, InvalidAndMixedUtf8AsIcu) {
  const std::string cases[] = {
      "\xC3\x28",
      "\xFF",
      "\x80\x80",
      "\xE0\x80\x80",
      "\xED\xA0\x80",
      "\xF4\x90\x80\x80",
      "\xF0\x9F\x98",
      "\xE2\x82",
      "\xC0\xAF",
      std::string("A\0\xCE\xA3", 4),
      "\xCE\xA3\xCE\xA3 \xCE\xA3",
      "Ab\xCE\xA3'\xCC\x81 x",
      "\xC4\xB0STANBUL",
  };
  for (const std::string& text : cases) EXPECT_EQ(unicode_tables::lower_case(text), lower_case(text)) << text;

  // Random bytes biased towards UTF-8's lead and continuation bytes and the letters around sigma.
  std::mt19937 random(7);
  const unsigned char alphabet[] = {'A',  'a',  ' ',  '\'', 0x80, 0x8F, 0x9F, 0xA0, 0xA3, 0xBF, 0xC2,
                                    0xCE, 0xCC, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 12, '\0');
    for (char& b : text) b = static_cast<char>(alphabet[random() % sizeof alphabet]);
    ASSERT_EQ(unicode_tables::lower_case(text), lower_case(text)) << "round " << round;
  }
}

TEST_F(UnicodeTables, EveryTwoAndThreeLetterLanguageCodeAsIcu) {
  std::string code;
  auto check = [&] {
    EXPECT_EQ(unicode_tables::english_language_name(code), english_language_name(code)) << code;
  };
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b) {
      code = {a, b};
      check();
      for (char c = 'a'; c <= 'z'; ++c) {
        code = {a, b, c};
        check();
      }
    }
  EXPECT_EQ(english_language_name("fr"), "French");
  EXPECT_EQ(english_language_name("zz"), std::nullopt);
}

}  // namespace
}  // namespace engine
