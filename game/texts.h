#pragma once

// The interface text table: every text the game code writes into a label, in six languages,
// selected by the language index (0 English, 1 Spanish, 2 French, 3 Portuguese, 4 German,
// 5 Italian). The entries are exact: spaces, colons and full stops differ between languages.

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

/// One row of the table. Most rows are prefixes a number follows; daily_coins and daily_tokens
/// follow a number; the end_* rows are the pieces of the end-screen summary; the save_* rows are
/// the notice shown while progress cannot be saved.
enum class Text : std::uint8_t {
  coins_total,
  tokens_total,
  multiplier_total,
  highscore,
  coins_counter,
  tokens_counter,
  score,
  multiplier_store,
  color_yellow_price,
  color_green_price,
  color_purple_price,
  color_pink_price,
  color_yellow_owned,
  color_green_owned,
  color_purple_owned,
  color_pink_owned,
  color_yellow_bought,
  color_green_bought,
  color_purple_bought,
  color_pink_bought,
  sounds_on,
  sounds_off,
  daily_coins,
  daily_tokens,
  end_coins,
  end_tokens,
  end_highscore,
  end_score,
  ad_coins,
  save_disk_full,
  save_read_only,
  save_lost,
  save_failed,
};

/// Number of rows in the table (save_failed stays the last id).
inline constexpr int kTextCount = static_cast<int>(Text::save_failed) + 1;

/// The language index for the device's language name: 5 Italian, 4 German, 3 Portuguese,
/// 2 French, 1 Spanish, 0 for anything else (including "Unknown").
int language_index(std::string_view system_language);

/// The language code of index `lang` ("en", "es", "fr", "pt", "de", "it"), the locale the scene's
/// own texts are shown in beside the table's; 2 to 5 select their own, 1 Spanish, any other English.
std::string_view language_code(int lang);

/// The entry of `row` for language `lang`: 2 to 5 select their own column, 1 Spanish, any other
/// value English. The view points at static storage.
std::string_view text(Text row, int lang);

/// Appends `number` in plain decimal digits (leading minus when negative), no grouping.
void append_number(std::string& out, int number);

/// Replaces `out` with the entry of `row` followed directly by `number`, reusing its buffer.
void write_prefixed(std::string& out, Text row, int lang, int number);
/// Replaces `out` with `number` followed directly by the entry of `row` (a suffix row).
void write_suffixed(std::string& out, int number, Text row, int lang);

/// Replaces `out` with the end-screen summary: coins, tokens, highscore and score after their
/// pieces, joined without separators.
void write_end_summary(std::string& out, int lang, int coins, int tokens, int highscore, int score);

}  // namespace game
