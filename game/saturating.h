#pragma once

// Checked integer arithmetic for counters that a long round (or a stored value) can push past
// the 32-bit range: results clamp to the int range instead of overflowing.

#include <limits>

namespace game {

/// a + b, clamped to [INT32_MIN, INT32_MAX].
inline int saturating_add(int a, int b) {
  int sum;
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  return sum;
}

/// a × b, clamped to [INT32_MIN, INT32_MAX].
inline int saturating_mul(int a, int b) {
  int product;
  if (__builtin_mul_overflow(a, b, &product))
    return ((a < 0) == (b < 0)) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  return product;
}

}  // namespace game
