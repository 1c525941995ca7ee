#pragma once

/// @file
/// The phrase resolver: the core's look-up of texts, with no scene. Sources go in, a current
/// locale is chosen, texts come out, found in the current locale or the first of its neutral
/// parents that has one; listeners hear when what the look-ups give may have changed.
///
///     TableSource texts(Source::parse_csv_translations(csv, "texts.csv").translations);
///     PhraseResolver resolver(*Database::LocalesData::database());
///     resolver.AddSource(texts);
///     resolver.SetLocale("fr-CA");
///     resolver.Find("title");           // fr-CA's text, else fr's
///     resolver.Find("verb", "open");    // the text of "open" in the context "verb"
///     resolver.FindPlural("coins", 3);  // "coins#few", else "coins#other", else "coins"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "brambleworks/core/locale_database.h"
#include "brambleworks/core/plural_rules.h"
#include "brambleworks/core/translation_table.h"

namespace Brambleworks::Localization {

/// Where a resolver finds texts.
class TextSource {
 public:
  virtual ~TextSource() = default;
  /// The text of `key` (a phrase, a context key of phrase_key.h, or a plural key "coins#few") in
  /// the locale named `locale`; null when the source has none. The text stays valid until the
  /// source's texts change, which its owner reports with PhraseResolver::SourceChanged.
  virtual const std::string* Find(std::string_view key, std::string_view locale) const = 0;
};

/// A TextSource over a translation table, as the CSV and PO readers give it.
class TableSource final : public TextSource {
 public:
  TableSource() = default;
  /// A source of `table`'s texts.
  explicit TableSource(Source::TranslationTable table) : _table(std::move(table)) {}
  const std::string* Find(std::string_view key, std::string_view locale) const override;
  /// The table, to change in place (then tell the resolvers that use it: SourceChanged).
  Source::TranslationTable& table() { return _table; }

 private:
  Source::TranslationTable _table;
};

/// Looks texts up by phrase, context and count in the current locale and its neutral parents.
class PhraseResolver {
 public:
  /// Listens to changes of what look-ups give.
  using Listener = std::function<void()>;

  /// Resolves through `database`'s locales and parents; the database must outlive the resolver.
  explicit PhraseResolver(const LocaleDatabase& database);

  /// Adds `source` (not owned; it must outlive its use here). A later source's text wins over an
  /// earlier one's for the same key and locale.
  void AddSource(const TextSource& source);
  /// Removes `source`; nothing when it was not added.
  void RemoveSource(const TextSource& source);
  /// Tells the resolver that a source's texts changed.
  void SourceChanged();

  /// Makes the locale named `name` current (spelt as the database spells it or not); false, and
  /// nothing changes, when the database does not know it.
  bool SetLocale(std::string_view name);
  /// The current locale's name, then each neutral parent's: the order a look-up walks. Empty
  /// before a locale is set.
  const std::vector<std::string>& Chain() const { return _chain; }

  /// The text of `phrase` in the current locale or the first locale of its chain that has one;
  /// none when no locale of the chain has one.
  std::optional<std::string_view> Find(std::string_view phrase) const;
  /// The same for `phrase` in `context` (phrase_key.h); an empty context is the phrase alone.
  std::optional<std::string_view> Find(std::string_view context, std::string_view phrase) const;
  /// The text of `phrase` for the count `n`: for each locale of the chain in turn, the text under
  /// "<phrase>#<category of n>", else "<phrase>#other"; when no locale has either, Find(phrase).
  std::optional<std::string_view> FindPlural(std::string_view phrase, std::int64_t n) const;
  /// The plural category of `n` in the current locale (Other before a locale is set).
  PluralCategory Category(std::int64_t n) const;

  /// Calls `listener` after every change of what look-ups may give: a locale set, a source added,
  /// removed or changed. Returns its id for Unsubscribe.
  int Subscribe(Listener listener);
  /// Stops telling the listener Subscribe gave `id`.
  void Unsubscribe(int id);

 private:
  // The look-up of one key, walking the chain and the sources.
  std::optional<std::string_view> Walk(std::string_view key) const;
  // Forgets what look-ups gave and tells the listeners.
  void Changed();

  const LocaleDatabase& _database;
  std::vector<const TextSource*> _sources;
  std::vector<std::string> _chain;
  std::shared_ptr<const PluralRules> _rules;
  // What each key looked up since the last change gave (none: no text). The one rule: every
  // change Changed() announces empties it, so a kept result is never older than the last change.
  mutable std::unordered_map<std::string, std::optional<std::string_view>> _found;
  std::vector<std::pair<int, Listener>> _listeners;
  int _nextListener = 0;
};

}  // namespace Brambleworks::Localization
