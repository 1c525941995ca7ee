#pragma once

namespace game {

/// Registers the game's component types (move, wall, coin) with the engine's type registry,
/// after the engine's own. Safe to call more than once.
void register_game_types();

}  // namespace game
