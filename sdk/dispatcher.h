#pragma once

// The scene's link to the advertising stand-in: once a frame it advances the stand-in's timers
// by the frame's real time, hands queued notifications to the listeners (so that they are always
// handled on the main thread, inside the frame loop), and shows what the stand-in plays: a
// video screen over the game while a show is on, with a skip button, and the banner.

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/schema.h"
#include "engine/widgets.h"

namespace sdk {

class Advertising;

/// Put one in the scene, before the components that listen for adverts.
class AdvertisingDispatcher : public skimlark::Component {
 public:
  /// Shown while a video is on (a full-screen modal image, so that presses reach only its child
  /// button bound to Skip); optional.
  skimlark::ObjectRef screen;
  /// Shows the seconds left of a video that ends by itself; optional.
  skimlark::ComponentRef<skimlark::Label> countdown;
  /// Shown once the banner is up; optional.
  skimlark::ObjectRef banner;

  void on_frame() override;
  /// The video screen's skip control: ends the video as skipped.
  void Skip();
  static void describe(skimlark::SchemaBuilder<AdvertisingDispatcher>& s);

 private:
  Advertising& ads() const;
};

/// Registers the stand-ins' components ("AdvertisingDispatcher") with the TypeRegistry.
void register_sdk_components();

}  // namespace sdk
