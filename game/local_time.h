#pragma once

#include "engine/platform.h"

namespace game {

/// The device's local time now, through `platform`'s injectable clock.
inline engine::LocalDateTime local_now(const engine::Platform& platform) {
  const auto& clock = platform.local_now;
  return clock ? clock() : engine::LocalDateTime{};
}

}  // namespace game
