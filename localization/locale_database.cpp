#include "localization/locale_database.h"

#include <utility>

#include "common/scene_object_logger_ext.h"
#include "common/to_string_exts.h"
#include "engine/log.h"
#include "localization/locale_json.h"

namespace Brambleworks::Localization {

using Common::SceneObjectLoggerExt;

namespace {

bool IsNullOrEmpty(const OptionalText& text) { return !text || text->empty(); }

// The text form of a locale in messages: its name, or nothing for a null name.
std::string TextOf(const OptionalText& text) { return text ? *text : std::string(); }

void CopyValues(const std::map<std::string_view, const Locale*, std::less<>>& map,
                LocaleDatabase::LocaleList& list) {
  list.clear();
  list.reserve(map.size());
  for (const auto& [key, locale] : map) list.emplace_back(*locale);
}

}  // namespace

LocaleDatabase::LocaleDatabase() { ComputeSortedListsAndCaches(); }

const std::shared_ptr<LocaleDatabase>& LocaleDatabase::EmptyDatabase() {
  static const std::shared_ptr<LocaleDatabase> empty = [] {
    auto database = std::make_shared<LocaleDatabase>();
    database->_loaded = true;
    return database;
  }();
  return empty;
}

const Locale* LocaleDatabase::Find(std::string_view normalizedName) const {
  if (auto it = _allLocalesByName.find(normalizedName); it != _allLocalesByName.end()) return it->second;
  if (auto it = _allLocalesByEnglishName.find(normalizedName); it != _allLocalesByEnglishName.end()) {
    return it->second;
  }
  return nullptr;
}

bool LocaleDatabase::ContainsLocale(std::string_view localeName) const {
  if (localeName.empty()) return false;
  NormalizedKey key(localeName);
  return Find(key.view()) != nullptr;
}

const Locale& LocaleDatabase::operator[](std::string_view locale) const {
  NormalizedKey key(locale);
  const Locale* found = Find(key.view());
  return found ? *found : EmptyLocale();
}

std::string LocaleDatabase::GetLocaleNamePath(const Locale& locale, std::string_view delimiter) const {
  std::string text = TextOf(locale.Name());
  // A chain longer than the number of records must run in a circle: that can only happen in an
  // unvalidated load, and the walk stops there instead of running forever.
  std::size_t steps = 0;
  for (const OptionalText* parent = &locale.Parent(); !IsNullOrEmpty(*parent) && steps <= Count(); ++steps) {
    const Locale& ancestor = (*this)[*parent];
    text = TextOf(ancestor.Name()) + std::string(delimiter) + text;
    parent = &ancestor.Parent();
  }
  return text;
}

std::string LocaleDatabase::GetLocaleEnglishNamePath(const Locale& locale, std::string_view delimiter) const {
  std::string text = TextOf(locale.EnglishName());
  std::size_t steps = 0;
  for (const OptionalText* parent = &locale.Parent(); !IsNullOrEmpty(*parent) && steps <= Count(); ++steps) {
    const Locale& ancestor = (*this)[*parent];
    text = TextOf(ancestor.EnglishName()) + std::string(delimiter) + text;
    parent = &ancestor.Parent();
  }
  return text;
}

std::optional<std::string_view> LocaleDatabase::LocalePath(std::string_view localeName) const {
  NormalizedKey key(localeName);
  auto it = _localePathCache.find(key.view());
  if (it == _localePathCache.end()) return std::nullopt;
  return std::string_view(it->second);
}

std::optional<std::string_view> LocaleDatabase::LocaleEnglishPath(std::string_view localeName) const {
  NormalizedKey key(localeName);
  auto it = _localeEnglishPathCache.find(key.view());
  if (it == _localeEnglishPathCache.end()) return std::nullopt;
  return std::string_view(it->second);
}

const std::vector<std::string>& LocaleDatabase::Children(std::string_view parentName) const {
  static const std::vector<std::string> none;
  NormalizedKey key(parentName);
  auto it = _parentToChildren.find(key.view());
  return it == _parentToChildren.end() ? none : it->second;
}

void LocaleDatabase::Insert(const Locale& locale) {
  Entry entry{locale, locale.NormalizedName(), locale.NormalizedEnglishName()};
  if (_allLocalesByName.contains(entry.key)) return;
  // A record without English name cannot be found by one, so it takes no English-name key and
  // any number of such records can load.
  bool hasEnglishKey = !entry.englishKey.empty();
  if (auto taken = _allLocalesByEnglishName.find(entry.englishKey);
      hasEnglishKey && taken != _allLocalesByEnglishName.end()) {
    // English names are keys too: keep the first record and report the one left out.
    SceneObjectLoggerExt::LogWarn<LocaleDatabase>(
        "locale {0} skipped: its English name '{1}' is already used by {2}", TextOf(locale.Name()),
        TextOf(locale.EnglishName()), TextOf(taken->second->Name()));
    return;
  }
  const Entry& stored = _entries.emplace_back(std::move(entry));
  const Locale* record = &stored.locale;
  _allLocalesByName.emplace(stored.key, record);
  if (hasEnglishKey) _allLocalesByEnglishName.emplace(stored.englishKey, record);
  if (record->IsNeutral()) {
    _neutralLocalesByName.emplace(stored.key, record);
    if (hasEnglishKey) _neutralLocalesByEnglishName.emplace(stored.englishKey, record);
  } else {
    _specificLocalesByName.emplace(stored.key, record);
    if (hasEnglishKey) _specificLocalesByEnglishName.emplace(stored.englishKey, record);
  }
  if (!IsNullOrEmpty(record->Parent())) {
    std::string parent = Locale::NormalizeLocaleName(record->Parent());
    auto it = _parentToChildren.find(parent);
    if (it == _parentToChildren.end())
      it = _parentToChildren.emplace(std::move(parent), std::vector<std::string>{}).first;
    it->second.push_back(stored.key);
  }
}

void LocaleDatabase::Clear() {
  _allLocalesByName.clear();
  _allLocalesByEnglishName.clear();
  _neutralLocalesByName.clear();
  _neutralLocalesByEnglishName.clear();
  _specificLocalesByName.clear();
  _specificLocalesByEnglishName.clear();
  _parentToChildren.clear();
  _localePathCache.clear();
  _localeEnglishPathCache.clear();
  _entries.clear();
  ComputeSortedListsAndCaches();
}

void LocaleDatabase::ComputeSortedListsAndCaches() {
  CopyValues(_allLocalesByName, _allLocalesListByName);
  CopyValues(_allLocalesByEnglishName, _allLocalesListByEnglishName);
  CopyValues(_neutralLocalesByName, _neutralLocalesListByName);
  CopyValues(_neutralLocalesByEnglishName, _neutralLocalesListByEnglishName);
  CopyValues(_specificLocalesByName, _specificLocalesListByName);
  CopyValues(_specificLocalesByEnglishName, _specificLocalesListByEnglishName);
  _localePathCache.clear();
  _localeEnglishPathCache.clear();
  for (const auto& [key, locale] : _allLocalesByName) {
    _localePathCache.emplace_hint(_localePathCache.end(), key, GetLocaleNamePath(*locale, "/"));
    _localeEnglishPathCache.emplace_hint(_localeEnglishPathCache.end(), key,
                                         GetLocaleEnglishNamePath(*locale, "/"));
  }
}

bool LocaleDatabase::ValidateDatabase() const {
  bool noLoops = true;
  bool validParents = true;
  const engine::Logger& errors = engine::default_logger();
  for (const auto& [key, locale] : _allLocalesByName) {
    // Rule 1: the chain of ancestors ends within four steps.
    bool chainEnds = false;
    const OptionalText* next = &locale->Parent();
    for (int step = 0; step < 5; ++step) {
      if (IsNullOrEmpty(*next)) {
        chainEnds = true;
        break;
      }
      next = &(*this)[*next].Parent();
    }
    if (!chainEnds) {
      noLoops = false;
      errors.error("Locale parent loop starting with " + TextOf(locale->Name()));
    }

    // Rule 2: a locale without parent is neutral, and a neutral locale's parent is neutral.
    const OptionalText& parent = locale->Parent();
    if (IsNullOrEmpty(parent)) {
      if (!locale->IsNeutral()) {
        validParents = false;
        errors.error("Locale " + TextOf(locale->Name()) + " is not neutral but doesn't have a parent.");
      }
    } else if (ContainsLocale(parent)) {
      if (locale->IsNeutral() && !(*this)[parent].IsNeutral()) {
        validParents = false;
        errors.error("Neutral locale '" + TextOf(locale->Name()) + "' has non-neutral parent '" + *parent +
                     "'");
      }
    } else {
      validParents = false;
      errors.error("Locale " + TextOf(locale->Name()) + " has a non-existing locale as its parent: '" +
                   *parent + "'");
    }
  }

  if (noLoops && validParents) {
    SceneObjectLoggerExt::LogLog<LocaleDatabase>("validation passed.");
    return true;
  }
  std::string summary;
  if (!noLoops) summary += "Loops detected among locales.\n";
  if (!validParents) summary += "Some locales don't have valid neutral parents.\n";
  int failed = (noLoops ? 0 : 1) + (validParents ? 0 : 1);
  SceneObjectLoggerExt::LogError<LocaleDatabase>("validation failed ({0} of {1} rules failed): {2}", failed,
                                                 2, summary);
  return false;
}

bool LocaleDatabase::LoadFromCollection(const std::vector<Locale>& locales, bool validate) {
  if (_loaded) {
    SceneObjectLoggerExt::LogLog<LocaleDatabase>(
        "db already loaded with {0} entries. LocaleDatabases are immutable once loaded.", Count());
    return false;
  }
  _loaded = true;
  for (const Locale& locale : locales) Insert(locale);
  if (!validate || ValidateDatabase()) {
    ComputeSortedListsAndCaches();
    return true;
  }
  Clear();
  return false;
}

bool LocaleDatabase::LoadFromJson(std::string_view jsonText) {
  std::vector<Locale> locales;
  std::string error;
  if (!ReadLocalesJson(jsonText, locales, error)) {
    SceneObjectLoggerExt::LogError<LocaleDatabase>("cannot load locale db from JSON: {0}", error);
    return false;
  }
  bool taken = LoadFromCollection(locales, true);
  std::vector<std::string> names;
  names.reserve(Count());
  for (const Locale& locale : _allLocalesListByName) names.push_back(TextOf(locale.Name()));
  SceneObjectLoggerExt::LogLog<LocaleDatabase>("loaded locale db: {0} entries\n{1}", Count(),
                                               Common::ToStringExts::ToStringExt(names));
  return taken;
}

}  // namespace Brambleworks::Localization
