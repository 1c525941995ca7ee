/*
 * Holds the game's captions in six languages and builds the texts that combine them with numbers.
 * The entries, including price captions generated from the price constants, are rearranged at
 * compile time into a table indexed by text id, and the build stops if an id is missing or
 * repeated. At run time language_index turns the system language into a column, text looks up a
 * caption by id and column, and the write functions join captions and numbers in a string owned by
 * the caller.
 */
#include "game/texts.h"

#include <array>
#include <charconv>

#include "game/prices.h"

namespace game {
namespace {

using Row = std::array<std::string_view, 6>;

// One caption with its six translations. The id decides where the row ends up in kTable, so the
// position in kEntries carries no meaning.
struct Entry {
  Text id;
  Row row;
};

// A caption that quotes a number, put together at compile time so that it is static text like
// every other entry: `before`, the number in plain decimal digits, `after`.
struct Quoted {
  // Counted in bytes, not letters: an accented letter in UTF-8 takes two or more. `size` carries
  // the length, so nothing depends on a terminating zero.
  char data[64] = {};
  std::size_t size = 0;
  constexpr Quoted(std::string_view before, int number, std::string_view after) {
    char digits[12];
    int count = 0;
    // Takes the digits from the right, so 100 is stored as 0, 0, 1 and the copy below reads them
    // backwards. The body runs before the test, so that 0 still yields one digit. `number` must
    // not be negative, as there is no handling of a sign.
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0);
    // Checked before the first byte is copied. The English yellow caption needs 20 + 3 + 7 = 30 of
    // the 64 bytes.
    if (before.size() + static_cast<std::size_t>(count) + after.size() > sizeof data)
      throw "a quoted caption is longer than its room";  // fails the build, which evaluates this
    for (char c : before) data[size++] = c;
    while (count > 0) data[size++] = digits[--count];
    for (char c : after) data[size++] = c;
  }
  // The view points into this object, so it is valid only as long as the object lives. The
  // captions below are constants at namespace scope, which lets kTable keep such views.
  constexpr std::string_view view() const { return {data, size}; }
};

// The colours' price captions, made from the price. Rows: yellow, green, purple, pink; columns
// as in kEntries.
constexpr Quoted kColorPriceCaptions[4][6] = {
    {{"Player Color Yellow ", kColorPrice, " Coins."},
     {"Jugadora Color Amarillo ", kColorPrice, " Monedas."},
     {"Joueur couleur jaune ", kColorPrice, " pièces."},
     {"Jogador Cor Amarelo ", kColorPrice, " Moedas."},
     {"Spielerfarbe Gelb ", kColorPrice, " Münzen."},
     {"Colore giocatore giallo ", kColorPrice, " monete."}},
    {{"Player Color Green ", kColorPrice, " Coins."},
     {"Jugadora Color Verde ", kColorPrice, " Monedas."},
     {"Joueur couleur vert ", kColorPrice, " pièces."},
     {"Jogador Cor Verde ", kColorPrice, " Moedas."},
     {"Spielerfarbe Grün ", kColorPrice, " Münzen."},
     {"Colore giocatore verde ", kColorPrice, " monete."}},
    {{"Player Color Purple ", kColorPrice, " Coins."},
     {"Jugadora Color Púrpura ", kColorPrice, " Monedas."},
     {"Joueur couleur violet ", kColorPrice, " pièces."},
     {"Jogador Cor Roxo ", kColorPrice, " Moedas."},
     {"Spielerfarbe Lila ", kColorPrice, " Münzen."},
     {"Colore giocatore viola ", kColorPrice, " monete."}},
    {{"Player Color Pink ", kColorPrice, " Coins."},
     {"Jugadora Color Rosa ", kColorPrice, " Monedas."},
     {"Joueur couleur rose ", kColorPrice, " pièces."},
     {"Jogador Cor Rosa ", kColorPrice, " Moedas."},
     {"Spielerfarbe Pink ", kColorPrice, " Münzen."},
     {"Colore giocatore rosa ", kColorPrice, " monete."}},
};

// `colour` is the row in kColorPriceCaptions, from 0 for yellow to 3 for pink. That is one less
// than the id the store's buttons pass for the same colour, where 0 is the default. The result
// holds views into the caption table, not copies of the text.
constexpr Row price_row(int colour) {
  Row row;
  for (std::size_t lang = 0; lang < row.size(); ++lang) row[lang] = kColorPriceCaptions[colour][lang].view();
  return row;
}

// Keyed by id, so that a row can be added anywhere without shifting the others.
// Columns: English, Spanish, French, Portuguese, German, Italian.
constexpr Entry kEntries[] = {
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
    {Text::color_yellow_price, price_row(0)},
    {Text::color_green_price, price_row(1)},
    {Text::color_purple_price, price_row(2)},
    {Text::color_pink_price, price_row(3)},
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
    {Text::save_disk_full,
     {"Progress cannot be saved: the disk is full", "No se puede guardar el progreso: el disco está lleno",
      "Impossible d'enregistrer la progression : le disque est plein",
      "Não é possível salvar o progresso: o disco está cheio",
      "Fortschritt kann nicht gespeichert werden: Der Speicher ist voll",
      "Impossibile salvare i progressi: il disco è pieno"}},
    {Text::save_read_only,
     {"Progress cannot be saved: the storage is read-only",
      "No se puede guardar el progreso: el almacenamiento es de solo lectura",
      "Impossible d'enregistrer la progression : le stockage est en lecture seule",
      "Não é possível salvar o progresso: o armazenamento é somente leitura",
      "Fortschritt kann nicht gespeichert werden: Der Speicher ist schreibgeschützt",
      "Impossibile salvare i progressi: la memoria è di sola lettura"}},
    {Text::save_lost,
     {"Recent progress was lost", "Se perdió el progreso reciente", "La progression récente a été perdue",
      "O progresso recente foi perdido", "Der letzte Fortschritt ging verloren",
      "I progressi recenti sono andati persi"}},
    {Text::save_failed,
     {"Progress cannot be saved", "No se puede guardar el progreso",
      "Impossible d'enregistrer la progression", "Não é possível salvar o progresso",
      "Fortschritt kann nicht gespeichert werden", "Impossibile salvare i progressi"}},
};

// The rows by id. Fails to compile when an id has no row or two rows.
constexpr std::array<Row, kTextCount> index_by_id() {
  std::array<Row, kTextCount> table{};
  std::array<bool, kTextCount> seen{};
  for (const Entry& entry : kEntries) {
    // The id's numeric value is the index, so the values of Text have to run from 0 to kTextCount
    // - 1 without gaps. A value past the end would fail the build as well, since constant
    // evaluation rejects an access outside the array.
    const auto at = static_cast<std::size_t>(entry.id);
    if (seen[at]) throw "two rows for one text id";
    seen[at] = true;
    table[at] = entry.row;
  }
  // A separate pass, because a missing id shows only after all entries have been placed. An id
  // added to Text and counted in kTextCount therefore needs its row before the program builds.
  for (bool found : seen)
    if (!found) throw "a text id without a row";
  return table;
}
// Being constexpr, this forces index_by_id to run during compilation; that is what turns its
// throws into build errors rather than exceptions at start-up.
constexpr std::array<Row, kTextCount> kTable = index_by_id();

}  // namespace

// The names must match exactly, including case; anything else, an empty name included, gives
// English. The numbers are the columns of the entries above, so a new language needs the same
// position here, in Row and in language_code, and wider range checks in the lookups.
int language_index(std::string_view system_language) {
  if (system_language == "Italian") return 5;
  if (system_language == "German") return 4;
  if (system_language == "Portuguese") return 3;
  if (system_language == "French") return 2;
  if (system_language == "Spanish") return 1;
  return 0;
}

std::string_view language_code(int lang) {
  // Same order as the columns: index 4 is "de" here and the German text in a row.
  static constexpr std::string_view kCodes[] = {"en", "es", "fr", "pt", "de", "it"};
  return kCodes[(lang >= 1 && lang <= 5) ? lang : 0];
}

// A language outside 1 to 5 falls back to column 0, English, so -1 and 6 both work. `row` has no
// such check and must be a real id. The returned view refers to static text and stays valid for
// the whole run.
std::string_view text(Text row, int lang) {
  const int column = (lang >= 1 && lang <= 5) ? lang : 0;
  return kTable[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// The most characters an int takes: a sign and ten digits.
constexpr std::size_t kMostNumberChars = 11;

// Appends without clearing, so that callers can chain captions and numbers. The longest int,
// -2147483648, takes 11 characters and fits in the 16, which is why the conversion's error code is
// not examined. std::to_chars ignores the locale, so no digit grouping appears.
void append_number(std::string& out, int number) {
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, result.ptr);
}

// Both make room for the longest number at once, so that a label counting up allocates only on
// its first write.
void write_prefixed(std::string& out, Text row, int lang, int number) {
  // For the English coin counter this asks for 6 + 11 = 17 bytes, enough for any int.
  out.reserve(text(row, lang).size() + kMostNumberChars);
  out.assign(text(row, lang));
  append_number(out, number);
}

void write_suffixed(std::string& out, int number, Text row, int lang) {
  // Needed because both steps below append: without it the new number would follow the previous
  // text.
  out.clear();
  out.reserve(text(row, lang).size() + kMostNumberChars);
  append_number(out, number);
  out.append(text(row, lang));
}

// The captions bring their own line breaks, so nothing is added between the parts. In English, 5
// coins, 2 tokens, a highscore of 90 and a score of 40 give the lines "Total:", "Coins: 5", "Life
// Tokens: 2", "Highscore: 90", "Score:" and "40". The first step assigns and thereby drops the old
// text; the later ones append, so their order is the order on screen.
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
