// The daily reward's offer and claim; the decision itself is the Reward component's.

#include "game/move.h"
#include "game/saturating.h"

namespace game {

void move::Dailyreward() {
  // The beginner's pace comes with exactly 20 coins: the first reward or a streak's first day.
  if (daliyreward == 20) {
    speed = 2;
    gamespeed = 3.0f;
    Peacespeed = 240.0f;
  }
  if (daliyreward > 0 || daliyrewardt > 0) show(dailyrewardscreen, true);
  if (daliyreward > 0) {
    if (skimlark::Label* l = reward.get()) write_suffixed(l->text, daliyreward, Text::daily_coins, Lang);
    getcoins = true;
    return;
  }
  if (daliyrewardt > 0) {
    if (skimlark::Label* l = totallife.get()) write_suffixed(l->text, daliyrewardt, Text::daily_tokens, Lang);
    gettokens = true;
  }
}

void move::Claim() { take_daily_offer(); }

void move::take_daily_offer() {
  totalcoins = saturating_add(totalcoins, daliyreward);
  totaltokens = saturating_add(totaltokens, daliyrewardt);
  refresh_totals();
  write_key("totalcoins", totalcoins);
  write_key("totaltokens", totaltokens);
  play_sound(coinsound);
  getcoins = false;
  gettokens = false;
  show(dailyrewardscreen, false);
}

void move::refresh_totals() {
  write(mutiplyer2, Text::multiplier_total, multiplier);
  write(highscorecard, Text::highscore, highscore);
  write(highscorecard2, Text::highscore, highscore);
  write(totallife, Text::tokens_total, totaltokens);
  write(totalcoin, Text::coins_total, totalcoins);
}

}  // namespace game
