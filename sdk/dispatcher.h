#pragma once

// The scene's link to the advertising stand-in: once a frame it advances the stand-in's timers
// by the frame's real time and hands queued notifications to the listeners, so that they are
// always handled on the main thread, inside the frame loop.

#include "engine/component.h"
#include "engine/schema.h"

namespace sdk {

class Advertising;

/// Put one in the scene, before the components that listen for adverts.
class AdvertisingDispatcher : public engine::Component {
 public:
  /// The stand-in it drives; the process's one unless a test sets another.
  Advertising* advertising = nullptr;

  void on_frame() override;
  static void describe(engine::SchemaBuilder<AdvertisingDispatcher>& s);
};

/// Registers the stand-ins' components ("AdvertisingDispatcher") with the TypeRegistry.
void register_sdk_components();

}  // namespace sdk
