// Options, the sound switch, the rating prompt and the links.

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "game/config.h"
#include "game/move.h"

namespace game {

void move::Options() {
  show(optionsscreen, true);
  show(Startscreen, false);
}

// Flips soundon between 1 and 0 and saves it; Startgame and Gameover read it when they switch the
// sound holders.
void move::Mute() {
  // The caption names what the next press does.
  if (soundon == 1) {
    soundon = 0;
    write(mutebuttontext, Text::sounds_on);
  } else if (soundon == 0) {
    soundon = 1;
    write(mutebuttontext, Text::sounds_off);
  } else {
    // With a value other than 0 or 1, the caption and the saved setting stay as they are.
    return;
  }
  write_key("soundon", soundon);
}

void move::Rate() { scene().platform().open_link(scene().service<GameConfig>().store_link); }

void move::Youtube() {
  const std::string& channel = scene().service<GameConfig>().video_channel;
  // An empty address ends here with a warning, so open_link is not called with it.
  if (channel.empty()) {
    skimlark::default_logger().warning(
        "No video channel address is set (\"video_channel\" in config.json); nothing is opened.");
    return;
  }
  scene().platform().open_link(channel);
}

void move::Ratescreenrate() {
  show(ratescreen, false);
  show(Startscreen, true);
  // The choice is recorded before Rate opens the link, whereas Ratescreenexit leaves rateshow
  // unchanged.
  rateshow = 1;
  write_key("rateshow", 1);
  Rate();
}

void move::Ratescreenexit() {
  show(ratescreen, false);
  show(Startscreen, true);
}

}  // namespace game
