// Options, the sound switch, the rating prompt and the links.
// The screens and the sound switch work; TODO(options): the links (Rate, Ratescreenrate, Youtube).

#include "game/move.h"

namespace game {

void move::Options() {
  show(optionsscreen, true);
  show(Startscreen, false);
}

void move::Mute() {
  if (soundon == 1) {
    soundon = 0;
    write(mutebuttontext, Text::sounds_on);
  } else if (soundon == 0) {
    soundon = 1;
    write(mutebuttontext, Text::sounds_off);
  } else {
    return;
  }
  write_key("soundon", soundon);
}

void move::Ratescreenexit() {
  show(ratescreen, false);
  show(Startscreen, true);
}

void move::Rate() {}
void move::Ratescreenrate() {}
void move::Youtube() {}

}  // namespace game
