#include "brambleworks/scene/locale_switcher.h"

#include "brambleworks/scene/localization_service.h"

namespace Brambleworks::Localization {

void LocaleSwitcher::Apply() { LocalizationService::CurrentLocale(Locale::FromString(_locale)); }

void LocaleSwitcher::describe(engine::SchemaBuilder<LocaleSwitcher>& s) {
  s.field("_locale", &LocaleSwitcher::_locale);
  s.method("Apply", &LocaleSwitcher::Apply);
}

}  // namespace Brambleworks::Localization
