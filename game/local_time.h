#pragma once

#include "engine/platform.h"

namespace game {

/// The device's local time now, through the platform's injectable clock.
inline engine::LocalDateTime local_now() {
  const auto& clock = engine::Platform::instance().local_now;
  return clock ? clock() : engine::LocalDateTime{};
}

}  // namespace game
