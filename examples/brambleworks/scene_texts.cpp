// The scene components: a service built in code, a standalone source and a label's localizer,
// stepped like a game loop, through a locale switch and a counted text.
#include <cstdio>
#include <string>

#include "brambleworks/scene/localization_service.h"
#include "brambleworks/scene/localizers.h"
#include "brambleworks/scene/register.h"
#include "brambleworks/scene/standalone_translation_source.h"
#include "engine/scene.h"
#include "engine/widgets.h"

using namespace Brambleworks::Localization;

int main() {
  register_localization_components();
  skimlark::Scene scene;

  LocalizationService::Options options;
  options.locales = {"en", "fr", "fr-CA"};
  options.defaultLocale = "en";
  scene.create_object("Localization").add_component<LocalizationService>(options);

  auto& texts = scene.create_object("Texts").add_component<Source::StandaloneTranslationSource>();
  texts.AddTranslation("title", "en", "Treasure hunt");
  texts.AddTranslation("title", "fr", "Chasse au trésor");
  texts.AddTranslation("coins#one", "fr", "{0} pièce");
  texts.AddTranslation("coins#other", "fr", "{0} pièces");
  texts.AddTranslation(ContextKey("verb", "open"), "fr", "Ouvrir");

  skimlark::Object& title = scene.create_object("Title");
  skimlark::Label& label = title.add_component<skimlark::Label>();
  title.add_component<Localizers::TextLocalizer>().phrase("title");

  for (int frame = 0; frame < 3; ++frame) scene.step(1.0f / 60.0f);
  std::printf("[en] %s\n", label.text.c_str());
  LocalizationService::CurrentLocale(Locale::FromString("fr-CA"));
  scene.step(1.0f / 60.0f);
  // A counted text's "{0}" is the count, written the current locale's way.
  std::string coins = LocalizationService::GetPhrasePluralTranslation("coins", 3).value_or("");
  SubstituteCount(coins, "fr-CA", 3);
  std::printf("[fr-CA] %s | %s | %s\n", label.text.c_str(), coins.c_str(),
              LocalizationService::GetPhraseTranslationInContext("verb", "open").value_or("").c_str());
  return label.text == "Chasse au trésor" && coins == "3 pièces" ? 0 : 1;
}
