// The store: ball colours, the score multiplier and life tokens.
// TODO(store): not built yet; the buttons are bound and do nothing until then.

#include "game/move.h"

namespace game {

void move::Store() {}
void move::Back() {}
void move::Default() {}
void move::BallYellow() {}
void move::BallGreen() {}
void move::Ballpurple() {}
void move::Ballpink() {}
void move::Multiplier() {}
void move::Lifetoken() {}

}  // namespace game
