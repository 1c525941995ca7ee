#include "game/register.h"

#include "engine/schema.h"
#include "engine/widgets.h"
#include "game/analytics.h"
#include "game/bannerad.h"
#include "game/coin.h"
#include "game/move.h"
#include "game/note.h"
#include "game/reward.h"
#include "game/save_notice.h"
#include "game/store_feedback.h"
#include "game/wall.h"
#include "sdk/dispatcher.h"

namespace game {

void register_game_types() {
  engine::register_engine_components();
  engine::register_component<wall>("wall");
  engine::register_component<coin>("coin");
  engine::register_component<move>("move");
  engine::register_component<Reward>("Reward");
  engine::register_component<Bannerad>("Bannerad");
  engine::register_component<note>("note");
  engine::register_component<analytics>("analytics");
  engine::register_component<SaveNotice>("SaveNotice");
  engine::register_component<StoreFeedback>("StoreFeedback");
  engine::register_component<VideoOffer>("VideoOffer");
  sdk::register_sdk_components();
}

}  // namespace game
