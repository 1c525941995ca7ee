/*
 * Compares the captions that game::text returns, and the strings built from them, with literals
 * held in tables of cases. The language is a plain index, in the order English, Spanish, French,
 * Portuguese, German, Italian; one test covers how a language name becomes that index, another
 * what happens outside 0 to 5. The last two tests pass their own string to the writing functions,
 * several times over, so what an earlier call left in it matters.
 */
#include "game/texts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "game/prices.h"

namespace {

using game::Text;

// The entries where the languages differ in ways a tidy-up would lose: punctuation, spacing,
// a counter that keeps its colon, a word order, a row that is English everywhere.
TEST(Texts, EntriesKeepTheirExactPunctuation) {
  // One caption in one language; a list of single cells suits it because the odd spellings fall in
  // different languages for different captions.
  struct Case {
    Text id;
    int lang;
    const char* expected;
  };
  const Case cases[] = {
      {Text::coins_total, 0, "Coins "},
      {Text::coins_total, 1, "Monedas: "},
      {Text::coins_counter, 1, "Monedas "},
      {Text::coins_counter, 3, "Moedas: "},
      {Text::highscore, 2, "Score élevé: "},
      {Text::multiplier_total, 0, "multiplier: "},
      {Text::multiplier_store, 0, "Multiplier: "},
      {Text::color_yellow_owned, 3, "Jogador cor amarela propriedade."},
      {Text::color_yellow_bought, 3, "Jogador cor amarela propriedade"},
      {Text::color_purple_owned, 1, "Color del jugador Púrpura Propiedad"},
      {Text::color_green_bought, 2, "Couleur du joueur appartenant au vert"},
      {Text::color_pink_price, 5, "Colore giocatore rosa 100 monete."},
      {Text::sounds_off, 2, "Ça sonne."},
      {Text::daily_coins, 0, " Coins"},
      {Text::daily_coins, 3, "Moedas."},
      {Text::daily_tokens, 3, " Fichas de vida"},
      {Text::end_coins, 3, "Total: \nMoedas: "},
      {Text::end_score, 0, "\nScore:\n"},
      {Text::ad_coins, 4, "Coins "},
  };
  // The message carries the numeric id and language, since a failed comparison of two strings
  // alone would not tell which entry it came from.
  for (const Case& c : cases)
    EXPECT_EQ(game::text(c.id, c.lang), c.expected)
        << "text " << static_cast<int>(c.id) << ", language " << c.lang;
}

// Every colour caption quotes the colour's price, and reads exactly as written in each language.
TEST(Texts, ColourCaptionsQuoteTheColourPrice) {
  struct Case {
    Text id;
    std::array<const char*, 6> expected;
  };
  const Case cases[] = {
      {Text::color_yellow_price,
       {"Player Color Yellow 100 Coins.", "Jugadora Color Amarillo 100 Monedas.",
        "Joueur couleur jaune 100 pièces.", "Jogador Cor Amarelo 100 Moedas.",
        "Spielerfarbe Gelb 100 Münzen.", "Colore giocatore giallo 100 monete."}},
      {Text::color_green_price,
       {"Player Color Green 100 Coins.", "Jugadora Color Verde 100 Monedas.",
        "Joueur couleur vert 100 pièces.", "Jogador Cor Verde 100 Moedas.", "Spielerfarbe Grün 100 Münzen.",
        "Colore giocatore verde 100 monete."}},
      {Text::color_purple_price,
       {"Player Color Purple 100 Coins.", "Jugadora Color Púrpura 100 Monedas.",
        "Joueur couleur violet 100 pièces.", "Jogador Cor Roxo 100 Moedas.", "Spielerfarbe Lila 100 Münzen.",
        "Colore giocatore viola 100 monete."}},
      {Text::color_pink_price,
       {"Player Color Pink 100 Coins.", "Jugadora Color Rosa 100 Monedas.", "Joueur couleur rose 100 pièces.",
        "Jogador Cor Rosa 100 Moedas.", "Spielerfarbe Pink 100 Münzen.",
        "Colore giocatore rosa 100 monete."}},
  };
  // The spaces on both sides make the search match the whole number: with a price of 100, a
  // caption quoting 1000 would not pass.
  const std::string price = " " + std::to_string(game::kColorPrice) + " ";
  for (const Case& c : cases) {
    for (int lang = 0; lang < 6; ++lang) {
      SCOPED_TRACE(c.expected[lang]);
      // As a string_view the caption is compared with the literal by its characters, not by
      // address.
      const std::string_view caption = game::text(c.id, lang);
      EXPECT_EQ(caption, c.expected[lang]);
      // The literals above repeat the price by hand, so this check is what ties them to
      // kColorPrice: changing only the constant fails here.
      EXPECT_NE(caption.find(price), std::string_view::npos);
    }
  }
}

TEST(Texts, OutOfRangeIndexSelectsEnglish) {
  // -1 and 6 are the nearest indexes outside the valid 0 to 5; 100 lies well beyond.
  for (int lang : {-1, 6, 100}) EXPECT_EQ(game::text(Text::score, lang), "Score ") << lang;
}

TEST(Texts, LanguageIndexFromDeviceLanguage) {
  // Names match with their exact case: "Portuguese" gives 3 but "portuguese" falls back to 0, as
  // does a language without captions such as "Japanese".
  const std::pair<const char*, int> cases[] = {
      {"English", 0}, {"Spanish", 1},  {"French", 2},  {"Portuguese", 3}, {"German", 4},
      {"Italian", 5}, {"Japanese", 0}, {"Unknown", 0}, {"", 0},           {"portuguese", 0}};
  for (const auto& [language, index] : cases) EXPECT_EQ(game::language_index(language), index) << language;
}

TEST(Texts, NumbersFollowPrefixesInPlainDigits) {
  std::string out = "stale text that is replaced";
  game::write_prefixed(out, Text::coins_counter, 3, 40);
  EXPECT_EQ(out, "Moedas: 40");
  // Seven digits, to show that no thousands separator is added.
  game::write_prefixed(out, Text::highscore, 4, 1234567);
  EXPECT_EQ(out, "Highscore: 1234567");
  // Shorter than the text before it, so leftover characters from "Highscore: 1234567" would show.
  game::write_prefixed(out, Text::tokens_total, 0, -3);
  EXPECT_EQ(out, "Life Tokens -3");
  // The lowest 32-bit int, written as a subtraction because 2147483648 does not fit an int; its
  // sign cannot be dropped by negating it in an int either.
  game::write_prefixed(out, Text::score, 0, -2147483647 - 1);
  EXPECT_EQ(out, "Score -2147483648");
}

TEST(Texts, FrenchEndSummary) {
  std::string out;
  // The numbers after the language are coins, tokens, highscore and score, all different so that a
  // swapped pair is noticed.
  game::write_end_summary(out, 2, 120, 2, 4500, 1200);
  EXPECT_EQ(out, "Totale:\nPièces de monnaie: 120\nJetons de vie: 2\nScore élevé: 4500\nBut: \n1200");
  // Zeros are still printed, and the shorter English summary fully replaces the French one.
  game::write_end_summary(out, 0, 0, 0, 0, 0);
  EXPECT_EQ(out, "Total:\nCoins: 0\nLife Tokens: 0\nHighscore: 0\nScore:\n0");
}

}  // namespace
