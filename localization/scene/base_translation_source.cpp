/*
 * Registers each phrase and locale pair of the translation table with the localization service and
 * answers text lookups from that table. Connecting and disconnecting both walk the current pairs
 * and both need CanReachLocalization, which fixes the order of calls: the ready flag is set before
 * connecting and cleared after disconnecting, and pairs are removed from the service before the
 * table is emptied. _connected remembers the outcome per service type.
 */
#include "brambleworks/scene/base_translation_source.h"

#include "brambleworks/scene/editor_utilities.h"
#include "brambleworks/scene/localization_service.h"

namespace Brambleworks::Localization::Source {

namespace {
const std::type_index kLocalization = typeid(LocalizationService);
}

bool BaseTranslationSource::IsConnectedTo(const ServiceKey& service) {
  // Looks up with find, so asking about an unknown service adds no entry; a missing entry means
  // not connected.
  auto it = _connected.find(service.type);
  return it != _connected.end() && it->second;
}

bool BaseTranslationSource::IsConnectedLocalization() const {
  auto it = _connected.find(kLocalization);
  return it != _connected.end() && it->second;
}

void BaseTranslationSource::ConnectTo(const ServiceKey& service) {
  if (service.type == kLocalization) ConnectLocalization();
}

void BaseTranslationSource::DisconnectFrom(const ServiceKey& service) {
  if (service.type == kLocalization) DisconnectLocalization();
}

void BaseTranslationSource::WalkTexts(
    const std::function<void(std::string_view phrase)>& on_phrase,
    const std::function<void(std::string_view locale, std::string_view text)>& on_text) const {
  // Walk copies of both levels: the callers' calls may lead to changes of the table.
  for (const std::string& phrase : _translations.keys()) {
    // The key comes from a copied list, so an earlier callback may have removed the phrase by now.
    const LocaleTexts* texts = _translations.find(phrase);
    if (!texts) continue;
    on_phrase(phrase);
    for (const std::string& locale : texts->keys()) {
      // Looked up again for each locale, because the callback before may have erased or moved the
      // texts this pointer referred to.
      texts = _translations.find(phrase);
      if (const std::string* text = texts ? texts->find(locale) : nullptr) on_text(locale, *text);
    }
  }
}

void BaseTranslationSource::ForEachPair(
    const std::function<void(std::string_view phrase, std::string_view locale)>& f) const {
  // WalkTexts reports a phrase before its locales, so this holds the right phrase whenever f runs.
  // A phrase without texts never reaches f.
  std::string current;
  WalkTexts([&](std::string_view phrase) { current.assign(phrase); },
            [&](std::string_view locale, std::string_view) { f(current, locale); });
}

bool BaseTranslationSource::CanReachLocalization() const {
  // A source in an isolated editing stage stays out of the scene's service.
  return Common::EditorUtilities::IsInMainStage(object()) && _readyToConnect &&
         LocalizationService::IsReady();
}

bool BaseTranslationSource::ConnectLocalization() {
  // A refusal leaves _connected as it was; callers see it only in the result.
  if (!CanReachLocalization()) return false;
  if (IsConnectedLocalization()) DisconnectLocalization();
  ForEachPair([this](std::string_view phrase, std::string_view locale) {
    LocalizationService::AddLocalizationSource(phrase, locale, this);
  });
  _connected[kLocalization] = true;
  return true;
}

bool BaseTranslationSource::DisconnectLocalization() {
  if (!CanReachLocalization()) return false;
  // Removes the pairs the table holds now, so texts must still be there when this runs.
  ForEachPair([this](std::string_view phrase, std::string_view locale) {
    LocalizationService::RemoveLocalizationSource(phrase, locale, this);
  });
  _connected[kLocalization] = false;
  return true;
}

const std::string* BaseTranslationSource::GetTranslationHashed(std::string_view phrase,
                                                               std::size_t phrase_hash,
                                                               std::string_view locale) const {
  // `phrase_hash` must be the table's own hash of `phrase`. The result points into the table, or
  // is null when the phrase or the locale is missing.
  const LocaleTexts* texts = _translations.find(phrase, phrase_hash);
  return texts ? texts->find(locale) : nullptr;
}

const std::string* BaseTranslationSource::GetTranslation(std::string_view phrase,
                                                         std::string_view locale) const {
  const LocaleTexts* texts = _translations.find(phrase);
  return texts ? texts->find(locale) : nullptr;
}

void BaseTranslationSource::TextsChanged() const { LocalizationService::SourceTextsChanged(); }

void BaseTranslationSource::on_create() { Init(); }

void BaseTranslationSource::on_enable() {
  // Set first: CanReachLocalization refuses the connection without it.
  _readyToConnect = true;
  ConnectLocalization();
}

void BaseTranslationSource::on_disable() {
  // Runs while the flag is still set, or the disconnect would be refused and the pairs would stay
  // registered.
  DisconnectLocalization();
  _readyToConnect = false;
}

void BaseTranslationSource::on_reset() {
  Init();
  // Must come before the clear, which takes away the pairs to be removed. The connect afterwards
  // finds no pairs but marks the source connected again.
  DisconnectLocalization();
  EditTranslations().clear();
  ConnectLocalization();
}

}  // namespace Brambleworks::Localization::Source
