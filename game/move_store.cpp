// The store: ball colours, the score multiplier and life tokens.
// Opening and leaving the store work; TODO(store): the purchases and colour choices.

#include "game/move.h"

namespace game {

void move::Store() {
  show(Multiplierbutton, multiplier < 32);
  show(Startscreen, false);
  show(store, true);
  itembought = false;
}

// Leaves the store or the options screen.
void move::Back() {
  show(Startscreen, true);
  show(store, false);
  show(optionsscreen, false);
  itembought = true;
}

void move::Default() {}
void move::BallYellow() {}
void move::BallGreen() {}
void move::Ballpurple() {}
void move::Ballpink() {}
void move::Multiplier() {}
void move::Lifetoken() {}

}  // namespace game
