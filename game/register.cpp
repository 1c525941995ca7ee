/*
 * Ties the game's component classes to the names the engine's type registry knows them by, in one
 * function that also registers the engine's and the SDK's components.
 */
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
  skimlark::register_engine_components();
  // The registered name is a separate string, so renaming a class leaves it unchanged until the
  // string is edited too.
  skimlark::register_component<wall>("wall");
  skimlark::register_component<coin>("coin");
  skimlark::register_component<move>("move");
  skimlark::register_component<Reward>("Reward");
  skimlark::register_component<Bannerad>("Bannerad");
  skimlark::register_component<note>("note");
  skimlark::register_component<analytics>("analytics");
  skimlark::register_component<SaveNotice>("SaveNotice");
  skimlark::register_component<StoreFeedback>("StoreFeedback");
  skimlark::register_component<VideoOffer>("VideoOffer");
  sdk::register_sdk_components();
}

}  // namespace game
