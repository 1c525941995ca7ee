#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brambleworks/core/locale.h"

namespace Brambleworks::Localization {

namespace Database {
struct BuiltInTables;
}
class NormalizedKey;

/// An indexed, validated set of locales: lookup by name or English name in any letter case,
/// neutral and specific views sorted by name and by English name, name paths and each parent's
/// children. Filled by
/// one accepted load and immutable afterwards. Shared by its holders through std::shared_ptr;
/// used from the main thread only.
class LocaleDatabase {
 public:
  /// A sorted view: references to the stored records, valid while the database lives.
  using LocaleList = std::vector<std::reference_wrapper<const Locale>>;

  /// The normalised names of one parent's children, in insertion order; views into the database,
  /// valid while it lives.
  class ChildList {
   public:
    /// A container's member types.
    ///@{
    using value_type = std::string_view;
    using const_reference = const std::string_view&;
    using reference = const_reference;
    using const_iterator = const std::string_view*;
    using iterator = const_iterator;
    using size_type = std::size_t;
    ///@}

    /// An empty list.
    ChildList() = default;
    /// The `count` names from `first`.
    ChildList(const std::string_view* first, std::size_t count) : first_(first), count_(count) {}
    /// The names, as a range.
    ///@{
    const_iterator begin() const { return first_; }
    const_iterator end() const { return first_ + count_; }
    ///@}
    /// How many children.
    std::size_t size() const { return count_; }
    /// Whether there are none.
    bool empty() const { return count_ == 0; }
    /// The name of child `i`.
    const std::string_view& operator[](std::size_t i) const { return first_[i]; }

   private:
    const std::string_view* first_ = nullptr;
    std::size_t count_ = 0;
  };

  /// An empty database, not loaded.
  LocaleDatabase();
  ~LocaleDatabase();
  LocaleDatabase(const LocaleDatabase&) = delete;
  LocaleDatabase& operator=(const LocaleDatabase&) = delete;

  /// The shared database that is empty and already loaded, so every load on it is refused.
  static const std::shared_ptr<LocaleDatabase>& EmptyDatabase();

  /// True once a load was accepted; never cleared.
  bool loaded() const { return _loaded; }
  /// Number of locales held.
  std::size_t Count() const { return _entries.size(); }

  /// Whether a locale has `localeName` as its name or English name, in any letter case;
  /// false for null and empty.
  ///@{
  bool ContainsLocale(std::string_view localeName) const;
  bool ContainsLocale(const Locale::TextView& localeName) const {
    return localeName && ContainsLocale(std::string_view(*localeName));
  }
  bool ContainsLocale(const std::string& localeName) const {
    return ContainsLocale(std::string_view(localeName));
  }
  bool ContainsLocale(const char* localeName) const {
    return localeName && ContainsLocale(std::string_view(localeName));
  }
  ///@}
  /// The record whose name, else whose English name, matches in any letter case, as stored;
  /// EmptyLocale() when none does. Null is looked up as "".
  ///@{
  const Locale& operator[](std::string_view locale) const;
  const Locale& operator[](const Locale::TextView& locale) const {
    return (*this)[locale ? std::string_view(*locale) : std::string_view()];
  }
  const Locale& operator[](const std::string& locale) const { return (*this)[std::string_view(locale)]; }
  const Locale& operator[](const char* locale) const {
    return (*this)[locale ? std::string_view(locale) : std::string_view()];
  }
  ///@}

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
  ChildList Children(std::string_view parentName) const;

  /// The sorted views, each in ascending byte order of its key (normalised name or English name).
  ///@{
  const LocaleList& AllLocalesListByName() const { return _allLocalesListByName; }
  const LocaleList& AllLocalesListByEnglishName() const { return _allLocalesListByEnglishName; }
  const LocaleList& NeutralLocalesListByName() const { return _neutralLocalesListByName; }
  const LocaleList& NeutralLocalesListByEnglishName() const { return _neutralLocalesListByEnglishName; }
  const LocaleList& SpecificLocalesListByName() const { return _specificLocalesListByName; }
  const LocaleList& SpecificLocalesListByEnglishName() const { return _specificLocalesListByEnglishName; }
  ///@}

  /// Fills the database once from `locales`, in order; the first record of a name wins, and a
  /// later record whose English name is taken is skipped with a warning (a record without English
  /// name is held by its name only and is absent from the English-name views). With `validate`, a set
  /// that breaks a parent rule leaves the database empty (and loaded). Refused when loaded.
  /// Returns whether the records were taken (and passed validation when asked).
  bool LoadFromCollection(const std::vector<Locale>& locales, bool validate);
  /// The same, taking the records over instead of copying them.
  bool LoadFromCollection(std::vector<Locale>&& locales, bool validate);
  /// The same, holding the records that `locales` shares with its other holders (the built-in
  /// tables share theirs between the rows list and the database) instead of copying them.
  bool LoadFromSharedCollection(std::shared_ptr<const std::vector<Locale>> locales, bool validate);
  /// Reads a JSON array of locale records and loads it with validation. Text that cannot be read
  /// as such an array is reported with its place and reason and leaves the database untouched
  /// and not loaded; `source` (the asset's name, when given) is named in that error. Returns
  /// whether the records were taken and passed validation.
  bool LoadFromJson(std::string_view jsonText, std::string_view source = {});

 private:
  // The built-in tables hand over an index prepared at build time.
  friend struct Database::BuiltInTables;

  // No entry (the indexes' own "none").
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // The parent of an entry whose parent text finds no record: it reads as EmptyLocale.
  static constexpr std::uint32_t kMissing = kNone - 1;

  // A held record with its keys and name paths, which view the database's arena (or, in a
  // prepared index, constants).
  struct Entry {
    const Locale* locale;
    std::string_view key;
    std::string_view englishKey;  // empty: the record has no English name and no English key
    std::string_view parentKey;   // empty: the record has no parent
    std::string_view path;
    std::string_view englishPath;
    std::uint32_t parent = kNone;  // the entry the parent text finds, kMissing, or kNone
  };
  // One parent's children: a run of _childKeys.
  struct ChildGroup {
    std::string_view parentKey;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };

  // A whole index made ahead of time, in the layout a load of the same records would give; it
  // must outlive the database.
  struct Prepared;
  // The derived texts and the hash indexes (by name, by English name, by parent).
  struct Indexes;
  // Takes `prepared` as this database's index, loaded without validation.
  void LoadPrepared(const Prepared& prepared);

  void Insert(const Locale& locale);
  void Clear();
  void ResolveParents();
  void ComputeChildren();
  std::vector<std::uint32_t> SortedOrder(std::string_view Entry::*key, bool withEmpty) const;
  void ComputeSortedLists();
  void FillList(std::span<const std::uint32_t> order, LocaleList& list) const;
  void ComputePathCaches();
  bool ValidateDatabase() const;
  // The sorted views, the name paths and the children, made once a load has its records.
  void ComputeViews();
  const Entry* Find(const NormalizedKey& key) const;
  // The entry named `localeName` (any case, not an English name), or nullptr.
  const Entry* FindByName(std::string_view localeName) const;
  std::uint32_t FindIndex(std::string_view normalizedName, std::uint64_t hash) const;
  std::string_view KeyOf(const Locale::TextView& text, std::uint64_t* hash = nullptr);
  template <class Walk>
  std::string JoinPath(const Locale& locale, std::string_view delimiter, Walk text) const;

  bool _loaded = false;
  // The records as given to the load (shared with their other holders); entries point into them.
  std::shared_ptr<const std::vector<Locale>> _records;
  // Held records in insertion order: _ownedEntries, or a prepared index's entries.
  std::vector<Entry> _ownedEntries;
  std::span<const Entry> _entries;
  // The keys and name paths derived from the records; lookups by normalised name, by normalised
  // English name and by normalised parent name, to entry numbers (the sorted lists give the key
  // order) and child groups. Never null.
  std::unique_ptr<Indexes> _indexes;
  LocaleList _allLocalesListByName;
  LocaleList _allLocalesListByEnglishName;
  LocaleList _neutralLocalesListByName;
  LocaleList _neutralLocalesListByEnglishName;
  LocaleList _specificLocalesListByName;
  LocaleList _specificLocalesListByEnglishName;
  // Entry numbers in the key order of the lookup by name.
  std::vector<std::uint32_t> _ownedByName;
  std::span<const std::uint32_t> _byName;
  // Each parent's children: groups (found through _indexes), children in runs (owned, or a
  // prepared index's).
  std::vector<ChildGroup> _ownedChildGroups;
  std::vector<std::string_view> _ownedChildKeys;
  std::span<const ChildGroup> _childGroups;
  std::span<const std::string_view> _childKeys;
};

}  // namespace Brambleworks::Localization
