/*
 * Finds the text of a phrase for the current locale by asking the registered sources along a chain
 * of the locale and its parents. SetLocale builds the chain and the plural rules. Find remembers
 * its answers, so every change of locale or sources has to pass through Changed, which forgets
 * them and then tells the listeners.
 */
#include "brambleworks/core/phrase_resolver.h"

#include <algorithm>

#include "brambleworks/core/phrase_key.h"

namespace Brambleworks::Localization {

const std::string* TableSource::Find(std::string_view key, std::string_view locale) const {
  const Source::LocaleTexts* texts = _table.find(key);
  return texts ? texts->find(locale) : nullptr;
}

PhraseResolver::PhraseResolver(const LocaleDatabase& database) : _database(database) {}

// Only the address is kept, so the source must live until it is removed. Sources added later are
// asked first.
void PhraseResolver::AddSource(const TextSource& source) {
  _sources.push_back(&source);
  Changed();
}

void PhraseResolver::RemoveSource(const TextSource& source) {
  auto it = std::find(_sources.begin(), _sources.end(), &source);
  // Removing a source that was not added changes nothing and tells nobody.
  if (it == _sources.end()) return;
  _sources.erase(it);
  Changed();
}

// To be called after the texts of a source change, since remembered answers, misses among them,
// would otherwise stay in use.
void PhraseResolver::SourceChanged() { Changed(); }

bool PhraseResolver::SetLocale(std::string_view name) {
  // An unknown name is refused before anything is touched, so the former locale remains in force.
  if (!_database.ContainsLocale(name)) return false;
  _chain.clear();
  // The locale, then its parents while the database knows them (a loop in a custom database ends
  // where it comes back).
  for (const Locale* locale = &_database[name]; locale->Name();) {
    // If de-AT has the parent de and that one has an empty parent, the chain becomes de-AT, de.
    if (std::find(_chain.begin(), _chain.end(), *locale->Name()) != _chain.end()) break;
    _chain.emplace_back(*locale->Name());
    const Locale::TextView parent = locale->Parent();
    if (!parent || parent->empty() || !_database.ContainsLocale(*parent)) break;
    locale = &_database[*parent];
  }
  _rules = PluralRules::For(_chain.front(), &_database);
  Changed();
  return true;
}

// The locale counts before the source: a text for the nearer locale in an older source beats a
// parent's text in a newer one.
std::optional<std::string_view> PhraseResolver::Walk(std::string_view key) const {
  for (const std::string& locale : _chain)
    for (auto source = _sources.rbegin(); source != _sources.rend(); ++source)
      if (const std::string* text = (*source)->Find(key, locale)) return *text;
  return std::nullopt;
}

std::optional<std::string_view> PhraseResolver::Find(std::string_view phrase) const {
  auto it = _found.find(std::string(phrase));
  // A miss is stored too, so an untranslated phrase walks the sources once.
  if (it == _found.end()) it = _found.emplace(std::string(phrase), Walk(phrase)).first;
  return it->second;
}

std::optional<std::string_view> PhraseResolver::Find(std::string_view context,
                                                     std::string_view phrase) const {
  return Find(ContextKey(context, phrase));
}

// Within each locale the exact category is tried before #other, and both before the parent locale.
// For the phrase file in a category named one, the keys are file#one and file#other, then plain
// file through Find.
std::optional<std::string_view> PhraseResolver::FindPlural(std::string_view phrase, std::int64_t n) const {
  const std::string category = std::string(phrase) + '#' + std::string(PluralCategoryName(Category(n)));
  const std::string other = std::string(phrase) + "#other";
  for (const std::string& locale : _chain)
    for (const std::string* key : {&category, &other})
      for (auto source = _sources.rbegin(); source != _sources.rend(); ++source)
        if (const std::string* text = (*source)->Find(*key, locale)) return *text;
  return Find(phrase);
}

PluralCategory PhraseResolver::Category(std::int64_t n) const {
  // Before a locale is set there are no rules, and each number counts as Other.
  return _rules ? _rules->Select(n) : PluralCategory::Other;
}

int PhraseResolver::Subscribe(Listener listener) {
  _listeners.emplace_back(_nextListener, std::move(listener));
  return _nextListener++;
}

void PhraseResolver::Unsubscribe(int id) {
  std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

void PhraseResolver::Changed() {
  // Cleared before the listeners run, so that a lookup made by one of them sees the new state.
  _found.clear();
  // A listener may subscribe or unsubscribe while it is told: tell a copy.
  const std::vector<std::pair<int, Listener>> listeners = _listeners;
  // Because a copy is walked, a listener removed during the round may still be called in it, and
  // one added is first called in the next.
  for (const auto& [id, listener] : listeners) listener();
}

}  // namespace Brambleworks::Localization
