#include "brambleworks/scene/locale_switcher.h"

#include "brambleworks/core/composite_format.h"
#include "brambleworks/scene/localization_service.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace Brambleworks::Localization {

void LocaleSwitcher::Apply() {
  LocaleStatus::Tell(scene(), _locale);
  LocalizationService::CurrentLocale(Locale::FromString(_locale));
}

void LocaleSwitcher::describe(skimlark::SchemaBuilder<LocaleSwitcher>& s) {
  s.field("_locale", &LocaleSwitcher::_locale);
  s.method("Apply", &LocaleSwitcher::Apply);
}

void LocaleStatus::Requested(std::string_view locale) { requested_.assign(locale); }

void LocaleStatus::Tell(skimlark::Scene& scene, std::string_view locale) {
  for (LocaleStatus* status : scene.components_of_type<LocaleStatus>()) status->Requested(locale);
}

void LocaleStatus::on_frame() {
  skimlark::Label* label = object().get_component<skimlark::Label>();
  if (!label) return;
  const std::string shown(LocalizationService::CurrentLocale().Name().value_or(""));
  // The request as the database names it ("french" is "fr"), and the locale it leads to.
  std::string asked = requested_;
  std::string parent;
  if (const LocaleDatabase* db = LocalizationService::GetLocaleDatabase(); db && !asked.empty()) {
    const Locale& record = (*db)[asked];
    if (record.Name()) asked = *record.Name();
    parent = record.Parent().value_or("");
  }
  // A request that selected nothing (a locale not enabled, its parent neither) leaves the
  // locale as it was: that is all there is to tell.
  const bool through_parent = !asked.empty() && asked != shown && parent == shown;
  const char* phrase = through_parent ? "locale-parent" : "locale-shown";
  if (!through_parent) asked.clear();
  std::string key = shown + '\n' + asked + '\n' + phrase;
  if (key == written_for_) return;
  const std::optional<std::string> pattern = LocalizationService::GetPhraseTranslation(phrase);
  // Until the texts are there (a file source reads its file at its first frame), try again.
  if (!pattern || pattern->rfind("Error", 0) == 0) return;
  label->text = Common::Format(*pattern, shown, asked);
  written_for_ = std::move(key);
}

void LocaleStatus::describe(skimlark::SchemaBuilder<LocaleStatus>&) {}

}  // namespace Brambleworks::Localization
