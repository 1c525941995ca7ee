#pragma once

// The banner advert: initialises the advertising SDK and, once the banner placement is ready,
// shows the banner at the bottom centre for the rest of the run.

#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/schema.h"

namespace game {

class Bannerad : public skimlark::Component {
 public:
  std::string gameId;                    ///< advertising game identifier; empty: the setting's
  std::string placementId = "BannerAd";  ///< the banner placement
  bool testMode = false;                 ///< the SDK's test flag, passed at initialisation

  /// Initialises the SDK and starts the banner routine.
  void on_create() override;
  static void describe(skimlark::SchemaBuilder<Bannerad>& s);

 private:
  /// Shows the banner once its placement is ready, checking every 0.5 s.
  skimlark::Routine ShowBannerWhenReady();
};

}  // namespace game
