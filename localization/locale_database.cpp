#include "localization/locale_database.h"

#include <algorithm>
#include <iterator>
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

const LocaleDatabase::Entry* LocaleDatabase::Find(std::string_view normalizedName) const {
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
  const Entry* found = Find(key.view());
  return found ? found->locale : EmptyLocale();
}

template <class Walk>
std::string LocaleDatabase::JoinPath(const Locale& locale, std::string_view delimiter, Walk text) const {
  // Collect the chain first, root last, then join once. A chain longer than the number of records
  // must run in a circle: that can only happen in an unvalidated load, and the walk stops there
  // instead of running forever.
  const Locale* chain[8];
  std::vector<const Locale*> longChain;
  std::size_t length = 0;
  auto push = [&](const Locale* l) {
    if (length < std::size(chain)) {
      chain[length] = l;
    } else {
      if (longChain.empty()) longChain.assign(chain, chain + length);
      longChain.push_back(l);
    }
    ++length;
  };
  push(&locale);
  for (const OptionalText* parent = &locale.Parent(); !IsNullOrEmpty(*parent) && length <= Count() + 1;) {
    const Locale& ancestor = (*this)[*parent];
    push(&ancestor);
    parent = &ancestor.Parent();
  }
  std::string path;
  for (std::size_t i = length; i-- > 0;) {
    const Locale* l = length <= std::size(chain) ? chain[i] : longChain[i];
    if (const OptionalText& part = text(*l)) path += *part;
    if (i > 0) path += delimiter;
  }
  return path;
}

std::string LocaleDatabase::GetLocaleNamePath(const Locale& locale, std::string_view delimiter) const {
  return JoinPath(locale, delimiter, [](const Locale& l) -> const OptionalText& { return l.Name(); });
}

std::string LocaleDatabase::GetLocaleEnglishNamePath(const Locale& locale, std::string_view delimiter) const {
  return JoinPath(locale, delimiter, [](const Locale& l) -> const OptionalText& { return l.EnglishName(); });
}

std::optional<std::string_view> LocaleDatabase::LocalePath(std::string_view localeName) const {
  NormalizedKey key(localeName);
  auto it = _allLocalesByName.find(key.view());
  if (it == _allLocalesByName.end()) return std::nullopt;
  return std::string_view(it->second->path);
}

std::optional<std::string_view> LocaleDatabase::LocaleEnglishPath(std::string_view localeName) const {
  NormalizedKey key(localeName);
  auto it = _allLocalesByName.find(key.view());
  if (it == _allLocalesByName.end()) return std::nullopt;
  return std::string_view(it->second->englishPath);
}

const std::vector<std::string>& LocaleDatabase::Children(std::string_view parentName) const {
  static const std::vector<std::string> none;
  NormalizedKey key(parentName);
  auto it = _parentToChildren.find(key.view());
  return it == _parentToChildren.end() ? none : it->second;
}

void LocaleDatabase::Insert(const Locale& locale) {
  std::string key = locale.NormalizedName();
  if (_allLocalesByName.contains(key)) return;
  std::string englishKey = locale.NormalizedEnglishName();
  // A record without English name cannot be found by one, so it takes no English-name key and
  // any number of such records can load.
  bool hasEnglishKey = !englishKey.empty();
  if (auto taken = _allLocalesByEnglishName.find(englishKey);
      hasEnglishKey && taken != _allLocalesByEnglishName.end()) {
    // English names are keys too: keep the first record and report the one left out.
    SceneObjectLoggerExt::LogWarn<LocaleDatabase>(
        "locale {0} skipped: its English name '{1}' is already used by {2}", TextOf(locale.Name()),
        TextOf(locale.EnglishName()), TextOf(taken->second->locale.Name()));
    return;
  }
  const Entry& stored = _entries.emplace_back(Entry{locale, std::move(key), std::move(englishKey), {}, {}});
  _allLocalesByName.emplace(stored.key, &stored);
  if (hasEnglishKey) _allLocalesByEnglishName.emplace(stored.englishKey, &stored);
  if (!IsNullOrEmpty(stored.locale.Parent())) {
    std::string parent = Locale::NormalizeLocaleName(stored.locale.Parent());
    auto it = _parentToChildren.find(parent);
    if (it == _parentToChildren.end())
      it = _parentToChildren.emplace(std::move(parent), std::vector<std::string>{}).first;
    it->second.push_back(stored.key);
  }
}

void LocaleDatabase::Clear() {
  _allLocalesByName.clear();
  _allLocalesByEnglishName.clear();
  _parentToChildren.clear();
  _entries.clear();
  ComputeSortedListsAndCaches();
}

void LocaleDatabase::ComputeSortedListsAndCaches() {
  std::vector<Entry*> byName, byEnglishName;
  byName.reserve(_entries.size());
  byEnglishName.reserve(_entries.size());
  for (Entry& entry : _entries) {
    byName.push_back(&entry);
    if (!entry.englishKey.empty()) byEnglishName.push_back(&entry);
  }
  // Keys are unique within each index, so byte order of the keys is a total order.
  std::sort(byName.begin(), byName.end(), [](const Entry* a, const Entry* b) { return a->key < b->key; });
  std::sort(byEnglishName.begin(), byEnglishName.end(),
            [](const Entry* a, const Entry* b) { return a->englishKey < b->englishKey; });
  auto fill = [](const std::vector<Entry*>& sorted, LocaleList& all, LocaleList& neutral,
                 LocaleList& specific) {
    all.clear();
    neutral.clear();
    specific.clear();
    all.reserve(sorted.size());
    for (const Entry* entry : sorted) {
      all.emplace_back(entry->locale);
      (entry->locale.IsNeutral() ? neutral : specific).emplace_back(entry->locale);
    }
  };
  fill(byName, _allLocalesListByName, _neutralLocalesListByName, _specificLocalesListByName);
  fill(byEnglishName, _allLocalesListByEnglishName, _neutralLocalesListByEnglishName,
       _specificLocalesListByEnglishName);
  for (Entry* entry : byName) {
    entry->path = GetLocaleNamePath(entry->locale, "/");
    entry->englishPath = GetLocaleEnglishNamePath(entry->locale, "/");
  }
}

bool LocaleDatabase::ValidateDatabase() const {
  bool noLoops = true;
  bool validParents = true;
  const engine::Logger& errors = engine::default_logger();
  for (const Locale& stored : _allLocalesListByName) {
    const Locale* locale = &stored;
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
  _entries.reserve(locales.size());
  _allLocalesByName.reserve(locales.size());
  _allLocalesByEnglishName.reserve(locales.size());
  for (const Locale& locale : locales) Insert(locale);
  // Validation walks the records in name order, which the views give.
  ComputeSortedListsAndCaches();
  if (!validate || ValidateDatabase()) {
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
