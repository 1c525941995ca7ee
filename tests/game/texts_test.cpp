#include "game/texts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using game::Text;

struct Row {
  Text id;
  std::array<const char*, 6> entries;  // English, Spanish, French, Portuguese, German, Italian
};

// Every entry exactly as the interface should show it.
const Row kExpected[] = {
    {Text::coins_total, {"Coins ", "Monedas: ", "Pièces de monnaie: ", "Moedas: ", "Münzen: ", "Monete: "}},
    {Text::tokens_total,
     {"Life Tokens ",
      "Fichas de vida: ", "Jetons de vie: ", "Fichas de vida: ", "Lebenstoken: ", "Segnalini Vita: "}},
    {Text::multiplier_total,
     {"multiplier: ", "multiplicador: ", "multiplicateur: ", "multiplicador: ", "Multiplikator: ",
      "moltiplicatore: "}},
    {Text::highscore,
     {"Highscore ",
      "Puntuación más alta: ", "Score élevé: ", "Pontuação máxima: ", "Highscore: ", "Punteggio alto: "}},
    {Text::coins_counter, {"Coins ", "Monedas ", "Pièces de monnaie ", "Moedas: ", "Münzen: ", "Monete: "}},
    {Text::tokens_counter,
     {"Life Tokens ", "Fichas de vida ", "Jetons de vie ",
      "Fichas de vida: ", "Lebenstoken: ", "Segnalini Vita: "}},
    {Text::score, {"Score ", "Puntuación ", "But ", "Ponto ", "Ergebnis ", "Punto "}},
    {Text::multiplier_store,
     {"Multiplier: ", "Multiplicadora: ", "Multiplicateur: ", "multiplicador: ", "Multiplikator: ",
      "moltiplicatore: "}},
    {Text::color_yellow_price,
     {"Player Color Yellow 100 Coins.", "Jugadora Color Amarillo 100 Monedas.",
      "Joueur couleur jaune 100 pièces.", "Jogador Cor Amarelo 100 Moedas.", "Spielerfarbe Gelb 100 Münzen.",
      "Colore giocatore giallo 100 monete."}},
    {Text::color_green_price,
     {"Player Color Green 100 Coins.", "Jugadora Color Verde 100 Monedas.", "Joueur couleur vert 100 pièces.",
      "Jogador Cor Verde 100 Moedas.", "Spielerfarbe Grün 100 Münzen.",
      "Colore giocatore verde 100 monete."}},
    {Text::color_purple_price,
     {"Player Color Purple 100 Coins.", "Jugadora Color Púrpura 100 Monedas.",
      "Joueur couleur violet 100 pièces.", "Jogador Cor Roxo 100 Moedas.", "Spielerfarbe Lila 100 Münzen.",
      "Colore giocatore viola 100 monete."}},
    {Text::color_pink_price,
     {"Player Color Pink 100 Coins.", "Jugadora Color Rosa 100 Monedas.", "Joueur couleur rose 100 pièces.",
      "Jogador Cor Rosa 100 Moedas.", "Spielerfarbe Pink 100 Münzen.", "Colore giocatore rosa 100 monete."}},
    {Text::color_yellow_owned,
     {"Player Color Yellow Owned", "Jugadora Color Amarillo Propiedad", "Joueur Couleur Jaune Possédé",
      "Jogador cor amarela propriedade.", "Spielerfarbe Gelb im Besitz.",
      "Colore giocatore giallo di proprietà."}},
    {Text::color_green_owned,
     {"Player Color Green Owned", "Jugadora Color Verde Propiedad", "Couleur du joueur appartenant au vert",
      "Jogador Cor Verde Possuído.", "Spielerfarbe Grün im Besitz.",
      "Giocatore di colore verde di proprietà."}},
    {Text::color_purple_owned,
     {"Player Color Purple Owned", "Color del jugador Púrpura Propiedad", "Joueur Couleur Violet Possédé",
      "Jogador Cor Roxo Possuído.", "Spielerfarbe Lila im Besitz.",
      "Giocatore di colore viola di proprietà."}},
    {Text::color_pink_owned,
     {"Player Color Pink Owned", "Jugadora Color Rosa Propiedad", "Joueur Couleur Rose Possédé",
      "Jogador cor rosa possuído.", "Spielerfarbe Pink im Besitz.",
      "Giocatore di colore rosa di proprietà."}},
    {Text::color_yellow_bought,
     {"Player Color Yellow Owned", "Jugadora Color Amarillo Propiedad", "Joueur Couleur Jaune Possédé",
      "Jogador cor amarela propriedade", "Spielerfarbe Gelb im Besitz",
      "Colore giocatore giallo di proprietà"}},
    {Text::color_green_bought,
     {"Player Color Green Owned", "Jugadora Color Verde Propiedad", "Couleur du joueur appartenant au vert",
      "Jogador Cor Verde Possuído", "Spielerfarbe Grün im Besitz", "Giocatore di colore verde di proprietà"}},
    {Text::color_purple_bought,
     {"Player Color Purple Owned", "Color del jugador Púrpura Propiedad", "Joueur Couleur Violet Possédé",
      "Jogador Cor Roxo Possuído", "Spielerfarbe Lila im Besitz", "Giocatore di colore viola di proprietà"}},
    {Text::color_pink_bought,
     {"Player Color Pink Owned", "Jugadora Color Rosa Propiedad", "Joueur Couleur Rose Possédé",
      "Jogador cor rosa possuído", "Spielerfarbe Pink im Besitz", "Giocatore di colore rosa di proprietà"}},
    {Text::sounds_on, {"Sounds on.", "Suena en.", "Sonne sur.", "Soa.", "Klingt an.", "Suona."}},
    {Text::sounds_off,
     {"Sounds off.", "Suena apagado.", "Ça sonne.", "Soa estranho.", "Klingt aus.", "Suona fuori."}},
    {Text::daily_coins, {" Coins", " Monedas", " Pièces de monnaie", "Moedas.", "Münzen.", "Monete."}},
    {Text::daily_tokens,
     {" Life Tokens", " Fichas de vida", " Jetons de vie", " Fichas de vida", " Lebenstoken",
      " Segnalini Vita"}},
    {Text::end_coins,
     {"Total:\nCoins: ", "Total:\nMonedas: ", "Totale:\nPièces de monnaie: ", "Total: \nMoedas: ",
      "Gesamt:\nMünzen: ", "Totale: \nMonete: "}},
    {Text::end_tokens,
     {"\nLife Tokens: ", "\nFichas de vida: ", "\nJetons de vie: ", "\nFichas de vida: ", "\nLebenstoken: ",
      "\nSegnalini Vita: "}},
    {Text::end_highscore,
     {"\nHighscore: ", "\nPuntuación más alta: ", "\nScore élevé: ", "\nPontuação máxima: ", "\nHighscore: ",
      "\nPunteggio alto: "}},
    {Text::end_score,
     {"\nScore:\n", "\nPuntuación: \n", "\nBut: \n", "\nPonto: \n", "\nErgebnis: \n", "\nPunto: \n"}},
    {Text::ad_coins, {"Coins ", "Coins ", "Coins ", "Coins ", "Coins ", "Coins "}},
};

TEST(Texts, EveryEntryInEveryLanguage) {
  ASSERT_EQ(std::size(kExpected), static_cast<std::size_t>(game::kTextCount));
  for (const Row& row : kExpected)
    for (int lang = 0; lang < 6; ++lang)
      EXPECT_EQ(game::text(row.id, lang), row.entries[static_cast<std::size_t>(lang)])
          << "row " << static_cast<int>(row.id) << ", language " << lang;
}

TEST(Texts, OutOfRangeIndexSelectsEnglish) {
  for (int lang : {-1, 6, 100}) EXPECT_EQ(game::text(Text::score, lang), "Score ") << lang;
}

TEST(Texts, LanguageIndexFromDeviceLanguage) {
  const std::pair<const char*, int> cases[] = {
      {"English", 0}, {"Spanish", 1},  {"French", 2},  {"Portuguese", 3}, {"German", 4},
      {"Italian", 5}, {"Japanese", 0}, {"Unknown", 0}, {"", 0},           {"portuguese", 0}};
  for (const auto& [language, index] : cases) EXPECT_EQ(game::language_index(language), index) << language;
}

TEST(Texts, NumbersFollowPrefixesInPlainDigits) {
  std::string out = "stale text that is replaced";
  game::write_prefixed(out, Text::coins_counter, 3, 40);
  EXPECT_EQ(out, "Moedas: 40");
  game::write_prefixed(out, Text::highscore, 4, 1234567);
  EXPECT_EQ(out, "Highscore: 1234567");
  game::write_prefixed(out, Text::tokens_total, 0, -3);
  EXPECT_EQ(out, "Life Tokens -3");
  game::write_prefixed(out, Text::score, 0, -2147483647 - 1);
  EXPECT_EQ(out, "Score -2147483648");
}

TEST(Texts, FrenchEndSummary) {
  std::string out;
  game::write_end_summary(out, 2, 120, 2, 4500, 1200);
  EXPECT_EQ(out, "Totale:\nPièces de monnaie: 120\nJetons de vie: 2\nScore élevé: 4500\nBut: \n1200");
  game::write_end_summary(out, 0, 0, 0, 0, 0);
  EXPECT_EQ(out, "Total:\nCoins: 0\nLife Tokens: 0\nHighscore: 0\nScore:\n0");
}

}  // namespace
