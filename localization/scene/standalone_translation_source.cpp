#include "brambleworks/scene/standalone_translation_source.h"

#include "brambleworks/core/phrase_key.h"
#include "brambleworks/scene/localization_service.h"

namespace Brambleworks::Localization::Source {

bool StandaloneTranslationSource::AddPhrase(std::string_view phrase) {
  if (translations().contains(phrase)) return false;
  return EditTranslations().try_emplace(phrase).second;
}

bool StandaloneTranslationSource::AddTranslation(std::string_view phrase, std::string_view lang,
                                                 std::string_view value) {
  if (const LocaleTexts* texts = translations().find(phrase))
    if (const std::string* text = texts->find(lang); text && *text == value) return false;
  EditTranslations()[phrase].set(lang, std::string(value));
  _dataChanged = true;
  return true;
}

bool StandaloneTranslationSource::RemoveTranslation(std::string_view phrase, std::string_view lang,
                                                    std::string_view value) {
  const LocaleTexts* found = translations().find(phrase);
  if (!found) return false;
  const std::string* text = found->find(lang);
  if (!text || *text != value) return false;
  // The pair is unregistered now: the reconnect at the next frame walks only the pairs that are
  // left, so it would stay registered to this source and read as no text instead of falling
  // back like any other missing text.
  if (IsConnectedLocalization() && CanReachLocalization())
    LocalizationService::RemoveLocalizationSource(phrase, lang, this);
  EditTranslations().find(phrase)->erase(lang);
  _dataChanged = true;
  return true;
}

void StandaloneTranslationSource::on_create() {
  // A component built from a scene file has its list but, unless the loader ran the after-load
  // step, no table yet.
  if (!_listLoaded) on_after_load();
  BaseTranslationSource::on_create();
}

void StandaloneTranslationSource::on_frame() {
  // Clearing the flag once the reconnect ran keeps a single change from re-registering and
  // re-delivering every pair on every later frame.
  if (_dataChanged && IsConnectedLocalization() && ConnectLocalization()) _dataChanged = false;
}

void StandaloneTranslationSource::on_field_edited() {
  Init();
  if (IsConnectedLocalization()) ConnectLocalization();
}

void StandaloneTranslationSource::on_before_save() {
  Init();
  _translationList.clear();
  for (const auto& [key, texts] : translations()) {
    const KeyParts parts = SplitKey(key);
    TranslationData data(std::string(parts.phrase), {}, std::string(parts.context));
    for (const auto& [locale, text] : texts) data.translations.emplace_back(locale, text);
    _translationList.push_back(std::move(data));
  }
}

void StandaloneTranslationSource::on_after_load() {
  Init();
  _listLoaded = true;
  TranslationTable& table = EditTranslations();
  table.clear();
  int phrase_counter = 0;
  for (const TranslationData& data : _translationList) {
    std::string phrase = data.phrase;
    while (phrase.empty() || table.contains(ContextKey(data.context, phrase)))
      phrase = "phrase_" + std::to_string(phrase_counter++);
    LocaleTexts& texts = table[ContextKey(data.context, phrase)];
    int locale_counter = 0;
    for (const StringPair& pair : data.translations) {
      std::string locale = pair.locale;
      while (locale.empty() || texts.contains(locale)) locale = "locale_" + std::to_string(locale_counter++);
      texts.set(locale, pair.translation);
    }
  }
}

void StandaloneTranslationSource::describe(skimlark::SchemaBuilder<StandaloneTranslationSource>& s) {
  s.field("_icuMessages", &StandaloneTranslationSource::_icuMessages);
  s.field("_translationList", &StandaloneTranslationSource::_translationList);
}

void register_standalone_translation_source() {
  skimlark::register_component<StandaloneTranslationSource>("StandaloneTranslationSource");
}

}  // namespace Brambleworks::Localization::Source
