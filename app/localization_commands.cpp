#include "app/localization_commands.h"

#include "brambleworks/scene/locale_switcher.h"
#include "brambleworks/scene/localization_service.h"
#include "brambleworks/scene/register.h"

namespace app {

void add_localization_commands(skimlark::Runner& runner) {
  Brambleworks::Localization::register_localization_components();
  runner.add_command("locale", [](skimlark::Runner& r, const std::vector<std::string>& args) -> std::string {
    if (args.size() != 1) return "locale needs one locale name, like: locale fr";
    using Brambleworks::Localization::Locale;
    using Brambleworks::Localization::LocalizationService;
    // Without a service in the scene the request does nothing, as for game code.
    Brambleworks::Localization::LocaleStatus::Tell(r.scene(), args[0]);
    LocalizationService::CurrentLocale(Locale::FromString(args[0]));
    return {};
  });
}

}  // namespace app
