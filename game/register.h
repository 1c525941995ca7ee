#pragma once

namespace game {

/// Registers the game's component types (move, wall, coin, Reward, Bannerad, note,
/// analytics, and the SDK stand-ins' AdvertisingDispatcher) with the engine's type registry,
/// after the engine's own. Safe to call more than once.
void register_game_types();

}  // namespace game
