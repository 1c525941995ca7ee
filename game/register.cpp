#include "game/register.h"

#include "engine/schema.h"
#include "engine/widgets.h"
#include "game/coin.h"
#include "game/move.h"
#include "game/wall.h"

namespace game {

void register_game_types() {
  engine::register_engine_components();
  engine::register_component<wall>("wall");
  engine::register_component<coin>("coin");
  engine::register_component<move>("move");
}

}  // namespace game
