#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "localization/locale.h"

namespace Brambleworks::Localization {

/// An indexed, validated set of locales: lookup by name or English name in any letter case,
/// neutral and specific views sorted by name and by English name, name paths and each parent's
/// children. Filled by
/// one accepted load and immutable afterwards. Shared by its holders through std::shared_ptr;
/// used from the main thread only.
class LocaleDatabase {
 public:
  /// A sorted view: references to the stored records, valid while the database lives.
  using LocaleList = std::vector<std::reference_wrapper<const Locale>>;

  /// An empty database, not loaded.
  LocaleDatabase();
  LocaleDatabase(const LocaleDatabase&) = delete;
  LocaleDatabase& operator=(const LocaleDatabase&) = delete;

  /// The shared database that is empty and already loaded, so every load on it is refused.
  static const std::shared_ptr<LocaleDatabase>& EmptyDatabase();

  /// True once a load was accepted; never cleared.
  bool loaded() const { return _loaded; }
  /// Number of locales held.
  std::size_t Count() const { return _allLocalesByName.size(); }

  /// Whether a locale has `localeName` as its name or English name, in any letter case;
  /// false for null and empty.
  bool ContainsLocale(std::string_view localeName) const;
  bool ContainsLocale(const OptionalText& localeName) const {
    return localeName && ContainsLocale(std::string_view(*localeName));
  }
  bool ContainsLocale(const std::string& localeName) const {
    return ContainsLocale(std::string_view(localeName));
  }
  bool ContainsLocale(const char* localeName) const {
    return localeName && ContainsLocale(std::string_view(localeName));
  }
  /// The record whose name, else whose English name, matches in any letter case, as stored;
  /// EmptyLocale() when none does. Null is looked up as "".
  const Locale& operator[](std::string_view locale) const;
  const Locale& operator[](const OptionalText& locale) const {
    return (*this)[locale ? std::string_view(*locale) : std::string_view()];
  }
  const Locale& operator[](const std::string& locale) const { return (*this)[std::string_view(locale)]; }
  const Locale& operator[](const char* locale) const {
    return (*this)[locale ? std::string_view(locale) : std::string_view()];
  }

  /// The names from the root ancestor down to `locale`, joined by `delimiter`
  /// ("az/az-Cyrl/az-Cyrl-AZ"). A parent the database lacks adds an empty name.
  std::string GetLocaleNamePath(const Locale& locale, std::string_view delimiter) const;
  /// The same walk with English names.
  std::string GetLocaleEnglishNamePath(const Locale& locale, std::string_view delimiter) const;

  /// The precomputed "/"-joined name path of the locale with this name; nullopt when absent.
  std::optional<std::string_view> LocalePath(std::string_view localeName) const;
  /// The precomputed "/"-joined English-name path, keyed by the name as well.
  std::optional<std::string_view> LocaleEnglishPath(std::string_view localeName) const;
  /// Normalised names of the children of `parentName`, in insertion order; empty when none.
  const std::vector<std::string>& Children(std::string_view parentName) const;

  /// The sorted views, each in ascending byte order of its key (normalised name or English name).
  const LocaleList& AllLocalesListByName() const { return _allLocalesListByName; }
  const LocaleList& AllLocalesListByEnglishName() const { return _allLocalesListByEnglishName; }
  const LocaleList& NeutralLocalesListByName() const { return _neutralLocalesListByName; }
  const LocaleList& NeutralLocalesListByEnglishName() const { return _neutralLocalesListByEnglishName; }
  const LocaleList& SpecificLocalesListByName() const { return _specificLocalesListByName; }
  const LocaleList& SpecificLocalesListByEnglishName() const { return _specificLocalesListByEnglishName; }

  /// Fills the database once from `locales`, in order; the first record of a name wins, and a
  /// later record whose English name is taken is skipped with a warning (a record without English
  /// name is held by its name only and is absent from the English-name views). With `validate`, a set
  /// that breaks a parent rule leaves the database empty (and loaded). Refused when loaded.
  /// Returns whether the records were taken (and passed validation when asked).
  bool LoadFromCollection(const std::vector<Locale>& locales, bool validate);
  /// Reads a JSON array of locale records and loads it with validation. Text that cannot be read
  /// as such an array is reported with its place and reason and leaves the database untouched
  /// and not loaded. Returns whether the records were taken and passed validation.
  bool LoadFromJson(std::string_view jsonText);

 private:
  // A stored record with its keys and name paths; the indexes and views point into these.
  struct Entry {
    Locale locale;
    std::string key;
    std::string englishKey;
    std::string path;
    std::string englishPath;
  };
  // Lookups by normalised name or English name; the sorted views give the key order.
  using Index = std::unordered_map<std::string_view, const Entry*>;

  void Insert(const Locale& locale);
  void Clear();
  void ComputeSortedListsAndCaches();
  bool ValidateDatabase() const;
  const Entry* Find(std::string_view normalizedName) const;
  template <class Walk>
  std::string JoinPath(const Locale& locale, std::string_view delimiter, Walk text) const;

  bool _loaded = false;
  // Only appended to within one load, which reserves room first, so addresses stay put.
  std::vector<Entry> _entries;
  Index _allLocalesByName;
  Index _allLocalesByEnglishName;
  LocaleList _allLocalesListByName;
  LocaleList _allLocalesListByEnglishName;
  LocaleList _neutralLocalesListByName;
  LocaleList _neutralLocalesListByEnglishName;
  LocaleList _specificLocalesListByName;
  LocaleList _specificLocalesListByEnglishName;
  std::map<std::string, std::vector<std::string>, std::less<>> _parentToChildren;
};

}  // namespace Brambleworks::Localization
