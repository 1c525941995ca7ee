#pragma once

// A button helper of the localization demo: requests its locale when its button calls Apply.

#include <string>

#include "brambleworks/scene/bramble_behaviour.h"
#include "engine/schema.h"

namespace Brambleworks::Localization {

class LocaleSwitcher : public Common::BrambleBehaviour {
 public:
  /// The locale to request (a name or English name the service's database knows).
  std::string _locale;

  /// Requests `_locale` through the service's static CurrentLocale write.
  void Apply();

  static void describe(engine::SchemaBuilder<LocaleSwitcher>& s);
};

}  // namespace Brambleworks::Localization
