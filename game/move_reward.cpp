// The daily reward's offer and claim.
// TODO(rewards): not built yet. Dailyreward is already scheduled 2 seconds after start-up.

#include "game/move.h"

namespace game {

void move::Dailyreward() {}
void move::Claim() {}

}  // namespace game
