// Adverts: SDK start-up, the game-over advert and the rewarded-video handlers.
// TODO(rewards): the advertising SDK is not wired in yet; these are the seams it plugs into.
// Rounds run without it: no advert is ever ready.

#include "engine/platform.h"
#include "game/move.h"

namespace game {

void move::start_adverts() {
  // TODO(rewards): initialise the advertising SDK with gameId.
}

void move::gameover_advert() {
  // TODO(rewards): when the SDK reports an advert ready, show it and log the "VideoAd" event.
  // With no advert ready the count starts over and a new threshold is drawn.
  plays = 0;
  rand = engine::Platform::instance().random_range(3, 4);
}

// TODO(rewards): rewarded-video handlers.
void move::Extracoins() {}
void move::Videolife() {}
void move::Doubblerewards() {}

}  // namespace game
