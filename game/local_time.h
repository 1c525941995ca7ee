#pragma once

#include "engine/platform.h"

namespace game {

/// The device's local time now, through `platform`'s injectable clock.
inline skimlark::LocalDateTime local_now(const skimlark::Platform& platform) {
  const auto& clock = platform.local_now;
  return clock ? clock() : skimlark::LocalDateTime{};
}

}  // namespace game
