// Options, the sound switch, the rating prompt and the links.
// TODO(options): not built yet; the buttons are bound and do nothing until then.

#include "game/move.h"

namespace game {

void move::Rate() {}
void move::Ratescreenexit() {}
void move::Ratescreenrate() {}
void move::Options() {}
void move::Mute() {}
void move::Youtube() {}

}  // namespace game
