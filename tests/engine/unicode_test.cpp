#include "engine/internal/unicode.h"

#include <gtest/gtest.h>

#include <string>

// Lower-casing and language names from ICU, the same in every build.

namespace skimlark {
namespace {

TEST(Unicode, LowerCaseUsesFullMappingsAndTheFinalSigma) {
  struct Case {
    std::string text, lower;
  } cases[] = {
      {"\xC4\xB0STANBUL", "i\xCC\x87stanbul"},                     // U+0130: "i" and a combining dot
      {"\xCE\xA3\xCE\xA3 \xCE\xA3", "\xCF\x83\xCF\x82 \xCF\x83"},  // a sigma ending a word is final
      {"Ab\xCE\xA3'\xCC\x81 x", "ab\xCF\x82'\xCC\x81 x"},
      {"\xC3\x28", "\xEF\xBF\xBD("},  // an invalid sequence becomes U+FFFD
      {std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(lower_case(c.text), c.lower) << c.text;
}

TEST(Unicode, EnglishLanguageNames) {
  EXPECT_EQ(english_language_name("fr"), "French");
  EXPECT_EQ(english_language_name("haw"), "Hawaiian");
  EXPECT_EQ(english_language_name("zz"), std::nullopt);
}

}  // namespace
}  // namespace skimlark
