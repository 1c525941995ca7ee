#pragma once

// What the store charges, in coins. The captions that quote a price are made from these
// (game/texts.cpp), so that a price is changed here and nowhere else.

namespace game {

/// Each of the four ball colours.
inline constexpr int kColorPrice = 100;
/// One life token.
inline constexpr int kTokenPrice = 100;
/// One doubling of the score multiplier.
inline constexpr int kMultiplierPrice = 1000;

}  // namespace game
