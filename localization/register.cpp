/*
 * Gathers the package's registration behind one call: the service, the sources and the localizers
 * each have their own function for it, while LocaleSwitcher is registered here directly, under its
 * class name.
 */
#include "localization/register.h"

#include "localization/locale_switcher.h"
#include "localization/localization_service.h"
#include "localization/localizers/localizers.h"
#include "localization/source/file_translation_source.h"
#include "localization/source/standalone_translation_source.h"

namespace Brambleworks::Localization {

void register_localization_components() {
  register_localization_service();
  Source::register_standalone_translation_source();
  Source::register_file_translation_sources();
  Localizers::register_localizers();
  engine::register_component<LocaleSwitcher>("LocaleSwitcher");
}

}  // namespace Brambleworks::Localization
