#include "game/texts.h"

#include <array>
#include <charconv>

namespace game {
namespace {

using Row = std::array<std::string_view, 6>;

// Columns: English, Spanish, French, Portuguese, German, Italian.
constexpr std::array<Row, kTextCount> kTable = {{
    {"Coins ", "Monedas: ", "Pièces de monnaie: ", "Moedas: ", "Münzen: ", "Monete: "},  // coins-total
    {"Life Tokens ", "Fichas de vida: ", "Jetons de vie: ", "Fichas de vida: ", "Lebenstoken: ",
     "Segnalini Vita: "},  // tokens-total
    {"multiplier: ", "multiplicador: ", "multiplicateur: ", "multiplicador: ", "Multiplikator: ",
     "moltiplicatore: "},  // multiplier-total
    {"Highscore ", "Puntuación más alta: ", "Score élevé: ", "Pontuação máxima: ", "Highscore: ",
     "Punteggio alto: "},                                                              // highscore
    {"Coins ", "Monedas ", "Pièces de monnaie ", "Moedas: ", "Münzen: ", "Monete: "},  // coins-counter
    {"Life Tokens ", "Fichas de vida ", "Jetons de vie ",
     "Fichas de vida: ", "Lebenstoken: ", "Segnalini Vita: "},           // tokens-counter
    {"Score ", "Puntuación ", "But ", "Ponto ", "Ergebnis ", "Punto "},  // score
    {"Multiplier: ", "Multiplicadora: ", "Multiplicateur: ", "multiplicador: ", "Multiplikator: ",
     "moltiplicatore: "},  // multiplier-store
    {"Player Color Yellow 100 Coins.", "Jugadora Color Amarillo 100 Monedas.",
     "Joueur couleur jaune 100 pièces.", "Jogador Cor Amarelo 100 Moedas.", "Spielerfarbe Gelb 100 Münzen.",
     "Colore giocatore giallo 100 monete."},  // color-yellow-price
    {"Player Color Green 100 Coins.", "Jugadora Color Verde 100 Monedas.", "Joueur couleur vert 100 pièces.",
     "Jogador Cor Verde 100 Moedas.", "Spielerfarbe Grün 100 Münzen.",
     "Colore giocatore verde 100 monete."},  // color-green-price
    {"Player Color Purple 100 Coins.", "Jugadora Color Púrpura 100 Monedas.",
     "Joueur couleur violet 100 pièces.", "Jogador Cor Roxo 100 Moedas.", "Spielerfarbe Lila 100 Münzen.",
     "Colore giocatore viola 100 monete."},  // color-purple-price
    {"Player Color Pink 100 Coins.", "Jugadora Color Rosa 100 Monedas.", "Joueur couleur rose 100 pièces.",
     "Jogador Cor Rosa 100 Moedas.", "Spielerfarbe Pink 100 Münzen.",
     "Colore giocatore rosa 100 monete."},  // color-pink-price
    {"Player Color Yellow Owned", "Jugadora Color Amarillo Propiedad", "Joueur Couleur Jaune Possédé",
     "Jogador cor amarela propriedade.", "Spielerfarbe Gelb im Besitz.",
     "Colore giocatore giallo di proprietà."},  // color-yellow-owned
    {"Player Color Green Owned", "Jugadora Color Verde Propiedad", "Couleur du joueur appartenant au vert",
     "Jogador Cor Verde Possuído.", "Spielerfarbe Grün im Besitz.",
     "Giocatore di colore verde di proprietà."},  // color-green-owned
    {"Player Color Purple Owned", "Color del jugador Púrpura Propiedad", "Joueur Couleur Violet Possédé",
     "Jogador Cor Roxo Possuído.", "Spielerfarbe Lila im Besitz.",
     "Giocatore di colore viola di proprietà."},  // color-purple-owned
    {"Player Color Pink Owned", "Jugadora Color Rosa Propiedad", "Joueur Couleur Rose Possédé",
     "Jogador cor rosa possuído.", "Spielerfarbe Pink im Besitz.",
     "Giocatore di colore rosa di proprietà."},  // color-pink-owned
    {"Player Color Yellow Owned", "Jugadora Color Amarillo Propiedad", "Joueur Couleur Jaune Possédé",
     "Jogador cor amarela propriedade", "Spielerfarbe Gelb im Besitz",
     "Colore giocatore giallo di proprietà"},  // color-yellow-bought
    {"Player Color Green Owned", "Jugadora Color Verde Propiedad", "Couleur du joueur appartenant au vert",
     "Jogador Cor Verde Possuído", "Spielerfarbe Grün im Besitz",
     "Giocatore di colore verde di proprietà"},  // color-green-bought
    {"Player Color Purple Owned", "Color del jugador Púrpura Propiedad", "Joueur Couleur Violet Possédé",
     "Jogador Cor Roxo Possuído", "Spielerfarbe Lila im Besitz",
     "Giocatore di colore viola di proprietà"},  // color-purple-bought
    {"Player Color Pink Owned", "Jugadora Color Rosa Propiedad", "Joueur Couleur Rose Possédé",
     "Jogador cor rosa possuído", "Spielerfarbe Pink im Besitz",
     "Giocatore di colore rosa di proprietà"},                                  // color-pink-bought
    {"Sounds on.", "Suena en.", "Sonne sur.", "Soa.", "Klingt an.", "Suona."},  // sounds-on
    {"Sounds off.", "Suena apagado.", "Ça sonne.", "Soa estranho.", "Klingt aus.",
     "Suona fuori."},                                                               // sounds-off
    {" Coins", " Monedas", " Pièces de monnaie", "Moedas.", "Münzen.", "Monete."},  // daily-coins
    {" Life Tokens", " Fichas de vida", " Jetons de vie", " Fichas de vida", " Lebenstoken",
     " Segnalini Vita"},  // daily-tokens
    {"Total:\nCoins: ", "Total:\nMonedas: ", "Totale:\nPièces de monnaie: ", "Total: \nMoedas: ",
     "Gesamt:\nMünzen: ", "Totale: \nMonete: "},  // end-coins
    {"\nLife Tokens: ", "\nFichas de vida: ", "\nJetons de vie: ", "\nFichas de vida: ", "\nLebenstoken: ",
     "\nSegnalini Vita: "},  // end-tokens
    {"\nHighscore: ", "\nPuntuación más alta: ", "\nScore élevé: ", "\nPontuação máxima: ", "\nHighscore: ",
     "\nPunteggio alto: "},  // end-highscore
    {"\nScore:\n", "\nPuntuación: \n", "\nBut: \n", "\nPonto: \n", "\nErgebnis: \n",
     "\nPunto: \n"},                                               // end-score
    {"Coins ", "Coins ", "Coins ", "Coins ", "Coins ", "Coins "},  // ad-coins
}};

}  // namespace

int language_index(std::string_view system_language) {
  if (system_language == "Italian") return 5;
  if (system_language == "German") return 4;
  if (system_language == "Portuguese") return 3;
  if (system_language == "French") return 2;
  if (system_language == "Spanish") return 1;
  return 0;
}

std::string_view text(Text row, int lang) {
  const int column = (lang >= 1 && lang <= 5) ? lang : 0;
  return kTable[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void append_number(std::string& out, int number) {
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, result.ptr);
}

void write_prefixed(std::string& out, Text row, int lang, int number) {
  out.assign(text(row, lang));
  append_number(out, number);
}

void write_suffixed(std::string& out, int number, Text row, int lang) {
  out.clear();
  append_number(out, number);
  out.append(text(row, lang));
}

void write_end_summary(std::string& out, int lang, int coins, int tokens, int highscore, int score) {
  out.assign(text(Text::end_coins, lang));
  append_number(out, coins);
  out.append(text(Text::end_tokens, lang));
  append_number(out, tokens);
  out.append(text(Text::end_highscore, lang));
  append_number(out, highscore);
  out.append(text(Text::end_score, lang));
  append_number(out, score);
}

}  // namespace game
