/*
 * Registers the localization service, then the translation sources, the localizers and the locale
 * components through one call, which may be made more than once, so each step added here must
 * tolerate being repeated.
 */
#include "brambleworks/scene/register.h"

#include "brambleworks/scene/file_translation_source.h"
#include "brambleworks/scene/locale_switcher.h"
#include "brambleworks/scene/localization_service.h"
#include "brambleworks/scene/localizers.h"
#include "brambleworks/scene/standalone_translation_source.h"

namespace Brambleworks::Localization {

void register_localization_components() {
  register_localization_service();
  Source::register_standalone_translation_source();
  Source::register_file_translation_sources();
  Localizers::register_localizers();
  skimlark::register_component<LocaleSwitcher>("LocaleSwitcher");
  skimlark::register_component<LocaleStatus>("LocaleStatus");
}

}  // namespace Brambleworks::Localization
