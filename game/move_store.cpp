// The store: ball colours, the score multiplier and life tokens. One action per visit: the
// latch `itembought` is false only while the store is open and nothing was done yet.

#include "game/move.h"
#include "game/prices.h"
#include "game/saturating.h"

namespace game {

namespace {
// Tested before the doubling: at 16 a purchase still goes through and gives 32, while at 32 it is
// refused.
constexpr int kMultiplierCap = 32;
}  // namespace

void move::Store() {
  show(Multiplierbutton, multiplier < kMultiplierCap);
  show(Startscreen, false);
  show(store, true);
  itembought = false;
}

void move::Back() {
  show(Startscreen, true);
  show(store, false);
  show(optionsscreen, false);
  itembought = true;
}

void move::close_store() {
  show(Startscreen, true);
  show(store, false);
  itembought = true;
}

// Changes only the fields; callers save the key and play the animation state themselves. `id`
// indexes kBallColors without a range check, so it must name an existing entry; the callers here
// pass 0 to 4.
void move::select_color(int id) {
  playercolor = id;
  color = kBallColors[static_cast<std::size_t>(id)].state;
  colorflash = kBallColors[static_cast<std::size_t>(id)].flash;
}

// Colour 0 has no price or ownership test here, so an open latch is enough.
void move::Default() {
  if (itembought) return;
  close_store();
  select_color(0);
  write_key("playercolor", 0);
  play_state(anim, color);
}

// `owned` points to the colour's ownership field, which lets the four colour buttons share one
// path. At 0 with enough coins the colour is bought and selected; at 1 it is selected free of
// charge. Otherwise nothing changes and the latch stays false, which StoreFeedback reads as a
// refusal.
void move::buy_or_select(int id, int move::*owned, std::string_view key, const LabelRef& caption,
                         Text bought) {
  if (itembought) return;
  if (totalcoins >= kColorPrice && this->*owned == 0) {
    show(Startscreen, true);
    show(store, false);
    itembought = true;
    this->*owned = 1;
    totalcoins -= kColorPrice;
    select_color(id);
    write(caption, bought);
    write(totalcoin, Text::coins_counter, totalcoins);
    write_key("totalcoins", totalcoins);
    write_key(key, 1);
    write_key("playercolor", playercolor);
    play_state(anim, color);
  } else if (this->*owned == 1) {
    select_color(id);
    close_store();
    write_key("playercolor", playercolor);
    play_state(anim, color);
  }
}

void move::BallYellow() {
  buy_or_select(1, &move::ownyellow, "ownyellow", yellowbuttontext, Text::color_yellow_bought);
}
void move::BallGreen() {
  buy_or_select(2, &move::owngreen, "owngreen", greenbuttontext, Text::color_green_bought);
}
void move::Ballpurple() {
  buy_or_select(3, &move::ownpurple, "ownpurple", purplebuttontext, Text::color_purple_bought);
}
void move::Ballpink() {
  buy_or_select(4, &move::ownpink, "ownpink", pinkbuttontext, Text::color_pink_bought);
}

// With 1500 coins and a multiplier of 4, one purchase leaves 500 coins and a multiplier of 8. The
// tests come before the first change, so a refusal leaves coins, latch and screens alone.
void move::Multiplier() {
  if (itembought || totalcoins < kMultiplierPrice || multiplier >= kMultiplierCap) return;
  close_store();
  totalcoins -= kMultiplierPrice;
  multiplier = saturating_mul(multiplier, 2);
  write(mutiplyer2, Text::multiplier_store, multiplier);
  write(totalcoin, Text::coins_counter, totalcoins);
  write_key("totalcoins", totalcoins);
  write_key("multiplier", multiplier);
}

void move::Lifetoken() {
  if (itembought || totalcoins < kTokenPrice) return;
  // Sets the latch, so a second press in the same visit returns at the test above.
  close_store();
  totalcoins -= kTokenPrice;
  totaltokens = saturating_add(totaltokens, 1);
  write(totallife, Text::tokens_counter, totaltokens);
  write(totalcoin, Text::coins_counter, totalcoins);
  write_key("totalcoins", totalcoins);
  write_key("totaltokens", totaltokens);
}

}  // namespace game
