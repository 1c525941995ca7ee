// Finding the phrases a C++ source looks up.

#include "brambleworks/core/phrase_extract.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Brambleworks::Localization {

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in the library's namespace
// and not in the unnamed one. A failed comparison then prints readable fields instead of raw
// bytes.
void PrintTo(const PhraseUse& use, std::ostream* os) {
  *os << "{" << use.phrase << ", line " << use.line << (use.counted ? ", counted}" : "}");
}

namespace {

TEST(PhraseExtract, FindsLiteralPhrasesOfLookUpsAndMarkers) {
  constexpr char kSource[] = R"src(
#include "brambleworks/scene/localization_service.h"
// GetPhraseTranslation("in a comment") is not a use
static std::optional<std::string> GetPhraseTranslation(std::string_view phrase);
void Show() {
  auto title = LocalizationService::GetPhraseTranslation("title");
  /* GetPhraseTranslation("in a block
     comment") */ const char* s = "GetPhraseTranslation(\"in a string\")";
  char q = '"';  int n = 1'000;
  auto coins = LocalizationService::GetPhrasePluralTranslation( "coins" , n);
  auto joined = GetPhraseTranslationView("menu" "." "play");
  auto raw = GetPhraseTranslation(R"x(raw "quoted")x");
  auto built = GetPhraseTranslation("color_" + name);  // built at run time: not a use
  constexpr std::string_view kColors[] = {MarkPhrase("color_red"), MarkPhrase(u8"color_blue")};
  auto escaped = GetPhraseMessage("tab\there\x21", args);
  auto empty = GetPhraseTranslation("");
}
)src";
  // Uses come back in source order, with adjacent literals joined and escapes resolved: \x21
  // becomes an exclamation mark. The declaration and the empty phrase are left out.
  EXPECT_EQ(ExtractPhrases(kSource), (std::vector<PhraseUse>{
                                         {"title", 6, false},
                                         {"coins", 10, true},
                                         {"menu.play", 11, false},
                                         {"raw \"quoted\"", 12, false},
                                         {"color_red", 14, false},
                                         {"color_blue", 14, false},
                                         {"tab\there!", 15, false},
                                     }));
}

TEST(PhraseExtract, UnfinishedTextEndsQuietly) {
  // The last text has a complete literal but no end of the argument: a + could still follow, so it
  // is not a use.
  for (const char* text : {"GetPhraseTranslation(", "GetPhraseTranslation(\"open", "/* open", "R\"x(open",
                           "GetPhraseTranslation(\"a\""})
    EXPECT_TRUE(ExtractPhrases(text).empty()) << text;
}

}  // namespace
}  // namespace Brambleworks::Localization
