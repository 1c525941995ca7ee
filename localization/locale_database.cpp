/*
 * Turns a collection of locale records into a lookup structure that is filled by one load and then
 * read. A load inserts the records, links parents with children, sorts, validates if asked and
 * last builds the name paths; each step reads what the earlier ones left, so their order matters.
 * Entries refer to each other by index, point at records held by _records and view lower-cased
 * keys held by _texts, so both must live as long as the entries. A prepared load skips these steps
 * and adopts finished tables instead. Lookups lower-case and hash the text once, then search the
 * name index and, for general lookups, the English-name index.
 */
#include "localization/locale_database.h"

#include <algorithm>
#include <cstring>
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

// Null and empty texts both give an empty view. The view borrows the text, so it is valid while
// the record keeps it.
std::string_view ViewOf(const OptionalText& text) {
  return text ? std::string_view(*text) : std::string_view();
}

}  // namespace

LocaleDatabase::LocaleDatabase() = default;

// Marked as loaded although it holds nothing, so a later collection load on this shared object is
// refused and it stays empty for its other users.
const std::shared_ptr<LocaleDatabase>& LocaleDatabase::EmptyDatabase() {
  static const std::shared_ptr<LocaleDatabase> empty = [] {
    auto database = std::make_shared<LocaleDatabase>();
    database->_loaded = true;
    return database;
  }();
  return empty;
}

// Names win over English names: the second index is searched when the first has no match. One hash
// serves both, since both indexes hash the lower-cased key the same way.
std::uint32_t LocaleDatabase::FindIndex(std::string_view normalizedName, std::uint64_t hash) const {
  std::uint32_t found =
      _allLocalesByName.Find(normalizedName, hash, [this](std::uint32_t i) { return _entries[i].key; });
  if (found != kNone) return found;
  return _allLocalesByEnglishName.Find(normalizedName, hash,
                                       [this](std::uint32_t i) { return _entries[i].englishKey; });
}

const LocaleDatabase::Entry* LocaleDatabase::Find(const NormalizedKey& key) const {
  std::uint32_t found = FindIndex(key.view(), key.hash());
  return found == kNone ? nullptr : &_entries[found];
}

bool LocaleDatabase::ContainsLocale(std::string_view localeName) const {
  if (localeName.empty()) return false;
  return Find(NormalizedKey(localeName)) != nullptr;
}

// An unknown text yields the shared empty record, so the result can be read without a check; use
// ContainsLocale to tell a miss from a hit.
const Locale& LocaleDatabase::operator[](std::string_view locale) const {
  const Entry* found = Find(NormalizedKey(locale));
  return found ? *found->locale : EmptyLocale();
}

// Works for a locale that is not in the database too, because each parent text is looked up
// afresh. With "/" as delimiter, "fr-CA" with parent "fr" gives "fr/fr-CA". An unknown parent adds
// an empty part but keeps its delimiter, so "xx-YY" under an unknown "xx" gives "/xx-YY".
template <class Walk>
std::string LocaleDatabase::JoinPath(const Locale& locale, std::string_view delimiter, Walk text) const {
  // Collect the chain first, root last, then join once. A chain longer than the number of records
  // must run in a circle: that can only happen in an unvalidated load, and the walk stops there
  // instead of running forever.
  const Locale* chain[8];
  // Stays empty for chains of up to eight records. The ninth push copies the first eight here and
  // all later ones follow, so above eight this vector holds the whole chain and the array is no
  // longer read.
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
  // With two records that are each other's parent, Count() is 2, so the walk goes on while length
  // is at most 3 and stops with four records in the chain.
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

// Unlike Find, this does not fall back to English names, so the cached paths are reachable by
// locale name alone.
const LocaleDatabase::Entry* LocaleDatabase::FindByName(std::string_view localeName) const {
  NormalizedKey key(localeName);
  std::uint32_t found =
      _allLocalesByName.Find(key.view(), key.hash(), [this](std::uint32_t i) { return _entries[i].key; });
  return found == kNone ? nullptr : &_entries[found];
}

// No value means that no record has this name; an empty path can still belong to a record. The
// returned view borrows the stored path.
std::optional<std::string_view> LocaleDatabase::LocalePath(std::string_view localeName) const {
  const Entry* found = FindByName(localeName);
  if (!found) return std::nullopt;
  return found->path;
}

std::optional<std::string_view> LocaleDatabase::LocaleEnglishPath(std::string_view localeName) const {
  const Entry* found = FindByName(localeName);
  if (!found) return std::nullopt;
  return found->englishPath;
}

// Groups are keyed by the parent text that the children carry, not by the parent's record, so a
// parent that no record has still lists its children. The result views one run of _childKeys.
LocaleDatabase::ChildList LocaleDatabase::Children(std::string_view parentName) const {
  NormalizedKey key(parentName);
  std::uint32_t group = _parentToChildren.Find(key.view(), key.hash(),
                                               [this](std::uint32_t i) { return _childGroups[i].parentKey; });
  if (group == kNone) return {};
  const ChildGroup& found = _childGroups[group];
  return ChildList(_childKeys.data() + found.first, found.count);
}

// Gives the lower-cased text, stored in _texts so that entries can view it. Simple text is lowered
// straight into its place. Other text goes through the full case mapping, whose result can differ
// in length, and is therefore copied separately.
std::string_view LocaleDatabase::KeyOf(const OptionalText& text) {
  if (IsNullOrEmpty(text)) return {};
  char* out = _texts.Allocate(text->size());
  if (detail::LowerSimpleText(*text, out)) return {out, text->size()};
  return _texts.Copy(Locale::NormalizeLocaleName(std::string_view(*text)));
}

// The record is kept by address, so it must sit in storage that does not move while the database
// lives; the loader passes elements of _records. When two records share a name, the first stays
// and the later one is dropped without a message.
void LocaleDatabase::Insert(const Locale& locale) {
  auto index = static_cast<std::uint32_t>(_ownedEntries.size());
  std::string_view key = KeyOf(locale.Name());
  std::uint64_t hash = detail::TextIndex::Hash(key);
  // Reads _ownedEntries because _entries is set to view them after the last insertion.
  auto keyOfName = [this](std::uint32_t i) { return _ownedEntries[i].key; };
  if (_allLocalesByName.Find(key, hash, keyOfName) != kNone) return;
  std::string_view englishKey = KeyOf(locale.EnglishName());
  // A record without English name cannot be found by one, so it takes no English-name key and
  // any number of such records can load.
  std::uint64_t englishHash = detail::TextIndex::Hash(englishKey);
  auto keyOfEnglishName = [this](std::uint32_t i) { return _ownedEntries[i].englishKey; };
  if (!englishKey.empty()) {
    std::uint32_t taken = _allLocalesByEnglishName.Find(englishKey, englishHash, keyOfEnglishName);
    if (taken != kNone) {
      // English names are keys too: keep the first record and report the one left out.
      SceneObjectLoggerExt::LogWarn<LocaleDatabase>(
          "locale {0} skipped: its English name '{1}' is already used by {2}", TextOf(locale.Name()),
          TextOf(locale.EnglishName()), TextOf(_ownedEntries[taken].locale->Name()));
      // Leaves before anything is added, so the skipped record's name is not findable either.
      return;
    }
  }
  // The entry is appended before its number goes into the indexes, so that number already names an
  // entry when a key callback reads it.
  Entry& entry = _ownedEntries.emplace_back(Entry{&locale, key, englishKey, {}, {}, {}, kNone});
  _allLocalesByName.Insert(key, hash, index, keyOfName);
  if (!englishKey.empty()) {
    _allLocalesByEnglishName.Insert(englishKey, englishHash, index, keyOfEnglishName);
  }
  // Only the key is stored here, as the parent's record may come later in the collection;
  // ResolveParentsAndChildren turns it into an index.
  if (!IsNullOrEmpty(locale.Parent())) entry.parentKey = KeyOf(locale.Parent());
}

// Used when validation fails. The _loaded flag stays set, so the database remains empty and
// refuses further collection loads.
void LocaleDatabase::Clear() {
  _ownedEntries.clear();
  _entries = {};
  _allLocalesByName.Clear();
  _allLocalesByEnglishName.Clear();
  _parentToChildren.Clear();
  _ownedChildGroups.clear();
  _ownedChildKeys.clear();
  _childGroups = {};
  _childKeys = {};
  // With no entries left, this empties the sorted lists and _byName, which would otherwise still
  // refer to the dropped records.
  ComputeSortedLists();
  ComputePathCaches();
  // Texts and records go last, after everything that views or points into them.
  _texts.Clear();
  _records.reset();
}

// Needs _entries set and both indexes filled, because FindIndex reads them. The first pass links
// each entry and counts children per parent; the second places the children's keys into one shared
// array.
void LocaleDatabase::ResolveParentsAndChildren() {
  // Each parent text is looked up once here; validation and the name paths follow the links.
  std::vector<std::uint32_t> groupOf(_entries.size(), kNone);
  _parentToChildren.Reset(_entries.size() / 2);
  _ownedChildGroups.clear();
  std::size_t children = 0;
  for (std::size_t i = 0; i < _ownedEntries.size(); ++i) {
    Entry& entry = _ownedEntries[i];
    if (entry.parentKey.empty()) continue;
    std::uint64_t hash = detail::TextIndex::Hash(entry.parentKey);
    std::uint32_t found = FindIndex(entry.parentKey, hash);
    // kMissing marks a parent that was named but not found, while kNone means that no parent was
    // named. Validation and the paths treat the two differently.
    entry.parent = found == kNone ? kMissing : found;
    auto group = static_cast<std::uint32_t>(_ownedChildGroups.size());
    std::uint32_t existing = _parentToChildren.Insert(
        entry.parentKey, hash, group, [this](std::uint32_t g) { return _ownedChildGroups[g].parentKey; });
    // Insert gives kNone when the parent key is new, and the new group must then be appended at
    // once so that its position matches the number just stored. Otherwise it gives the group made
    // by an earlier sibling.
    if (existing == kNone) {
      _ownedChildGroups.push_back(ChildGroup{entry.parentKey, 0, 0});
    } else {
      group = existing;
    }
    groupOf[i] = group;
    ++_ownedChildGroups[group].count;
    ++children;
  }
  // Lay the children out in runs, one per parent, each in insertion order.
  std::uint32_t next = 0;
  // Counts become start positions: groups of 2, 3 and 1 children start at 0, 2 and 5. Each count
  // is set to zero to serve as the write position in the next pass, which brings it back to its
  // full value.
  for (ChildGroup& group : _ownedChildGroups) {
    group.first = next;
    next += group.count;
    group.count = 0;
  }
  _ownedChildKeys.assign(children, {});
  for (std::size_t i = 0; i < _ownedEntries.size(); ++i) {
    if (groupOf[i] == kNone) continue;
    ChildGroup& group = _ownedChildGroups[groupOf[i]];
    _ownedChildKeys[group.first + group.count++] = _ownedEntries[i].key;
  }
  // The views are taken after both vectors have reached their final size, since growth could move
  // their storage.
  _childGroups = _ownedChildGroups;
  _childKeys = _ownedChildKeys;
}

void LocaleDatabase::ComputeSortedLists() {
  // Keys are unique within each index, so byte order of the keys is a total order. The first
  // sixteen bytes of each key, read as two big-endian numbers and sorted beside the entry
  // number, settle nearly every comparison without reaching for the keys.
  struct Item {
    std::uint64_t head;
    std::uint64_t tail;
    std::uint32_t index;
  };
  // Bytes past the end read as zero, so a shorter text sorts before a longer one that it begins.
  // For "fr" the number is 0x6672000000000000 and for "fr-ca" 0x66722D6361000000, which is larger,
  // as in byte order.
  auto number = [](std::string_view text, std::size_t from) {
    unsigned char bytes[8] = {};
    if (text.size() > from)
      std::memcpy(bytes, text.data() + from, std::min<std::size_t>(text.size() - from, 8));
    std::uint64_t out = 0;
    for (unsigned char byte : bytes) out = out << 8 | byte;
    return out;
  };
  std::vector<Item> items;
  items.reserve(_entries.size());
  // With `all` false, entries without a key are left out; the English-name order uses this, as
  // such records cannot be found by an English name.
  auto sorted = [&](std::string_view Entry::*key, bool all) {
    items.clear();
    for (std::size_t i = 0; i < _entries.size(); ++i) {
      std::string_view text = _entries[i].*key;
      if (!all && text.empty()) continue;
      items.push_back(Item{number(text, 0), number(text, 8), static_cast<std::uint32_t>(i)});
    }
    auto less = [&](const Item& a, const Item& b) {
      if (a.head != b.head) return a.head < b.head;
      if (a.tail != b.tail) return a.tail < b.tail;
      return _entries[a.index].*key < _entries[b.index].*key;
    };
    // A table that is already in order costs one pass and no sort.
    if (!std::is_sorted(items.begin(), items.end(), less)) std::sort(items.begin(), items.end(), less);
    std::vector<std::uint32_t> order;
    order.reserve(items.size());
    for (const Item& item : items) order.push_back(item.index);
    return order;
  };
  std::size_t neutral = 0;
  for (const Entry& entry : _entries) neutral += entry.locale->IsNeutral() ? 1 : 0;
  auto fill = [&](std::span<const std::uint32_t> order, LocaleList& all, LocaleList& neutralList,
                  LocaleList& specific) {
    all.clear();
    neutralList.clear();
    specific.clear();
    all.reserve(order.size());
    neutralList.reserve(neutral);
    specific.reserve(_entries.size() - neutral);
    for (std::uint32_t i : order) {
      const Locale& locale = *_entries[i].locale;
      all.emplace_back(locale);
      (locale.IsNeutral() ? neutralList : specific).emplace_back(locale);
    }
  };
  // The name order is kept because validation and path building walk it later; the English order
  // is needed just to fill its lists.
  _ownedByName = sorted(&Entry::key, true);
  _byName = _ownedByName;
  fill(_byName, _allLocalesListByName, _neutralLocalesListByName, _specificLocalesListByName);
  fill(sorted(&Entry::englishKey, false), _allLocalesListByEnglishName, _neutralLocalesListByEnglishName,
       _specificLocalesListByEnglishName);
}

// Appends without clearing, so the list must be empty when passed in.
void LocaleDatabase::FillList(std::span<const std::uint32_t> order, LocaleList& list) const {
  list.reserve(order.size());
  for (std::uint32_t i : order) list.emplace_back(*_entries[i].locale);
}

// Expects a database that has not been loaded, as the lists are appended to. The tables are viewed
// and not copied, so the prepared arrays must outlive this database. Cached paths are taken from
// the entries as they come, and no validation runs.
void LocaleDatabase::LoadPrepared(const Prepared& prepared) {
  _loaded = true;
  _entries = prepared.entries;
  _allLocalesByName.Adopt(prepared.byName, prepared.entries.size());
  _allLocalesByEnglishName.Adopt(prepared.byEnglishName, prepared.englishNames);
  _parentToChildren.Adopt(prepared.byParent, prepared.childGroups.size());
  _childGroups = prepared.childGroups;
  _childKeys = prepared.childKeys;
  _byName = prepared.allByName;
  FillList(prepared.allByName, _allLocalesListByName);
  FillList(prepared.allByEnglishName, _allLocalesListByEnglishName);
  FillList(prepared.neutralByName, _neutralLocalesListByName);
  FillList(prepared.neutralByEnglishName, _neutralLocalesListByEnglishName);
  FillList(prepared.specificByName, _specificLocalesListByName);
  FillList(prepared.specificByEnglishName, _specificLocalesListByEnglishName);
}

// Walks the chain twice, first to measure and then to write, so the path takes one allocation of
// the exact size. For "fr-CA" under "fr" the parts are 5 and 2 characters plus one separator, 8 in
// all: "fr-CA" is written at offset 3, "/" at 2 and "fr" at 0.
template <class Text>
std::string_view LocaleDatabase::CachedPath(const Entry& entry, Text text) {
  // The walk of JoinPath over the resolved parent links: a missing parent reads as EmptyLocale
  // (no name, no parent), and a chain longer than the number of records runs in a circle, which
  // only an unvalidated load can hold, so the walk stops there. A root's path is its own text,
  // viewed in the record.
  if (entry.parent == kNone) return text(*entry.locale);
  auto parts = [&](auto visit) {
    const Entry* at = &entry;
    visit(text(*at->locale));
    std::size_t length = 1;
    // The same limit as in JoinPath, so that both give the same path for parents that run in a
    // circle.
    while (at && at->parent != kNone && length <= Count() + 1) {
      at = at->parent == kMissing ? nullptr : &_entries[at->parent];
      visit(at ? text(*at->locale) : std::string_view());
      ++length;
    }
  };
  std::size_t size = 0, count = 0;
  parts([&](std::string_view part) {
    size += part.size();
    ++count;
  });
  // One separator between neighbouring parts. The count is at least 2 here, since an entry without
  // parent has returned above.
  size += count - 1;
  char* out = _texts.Allocate(size);
  char* end = out + size;
  // The walk goes from the record to the root, and the root comes first in the path.
  std::size_t written = 0;
  parts([&](std::string_view part) {
    end -= part.size();
    // An empty part may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!part.empty()) std::memcpy(end, part.data(), part.size());
    if (++written < count) *--end = '/';
  });
  return {out, size};
}

// Runs after ComputeSortedLists, whose _byName it walks. The paths are written through
// _ownedEntries, the storage that _entries views, so lookups see them.
void LocaleDatabase::ComputePathCaches() {
  if (_entries.empty()) return;
  for (std::uint32_t i : _byName) {
    Entry& entry = _ownedEntries[i];
    entry.path = CachedPath(entry, [](const Locale& l) { return ViewOf(l.Name()); });
    entry.englishPath = CachedPath(entry, [](const Locale& l) { return ViewOf(l.EnglishName()); });
  }
}

// Goes through all records even after a failure, so that one run logs each broken one; the summary
// then says which rules failed. An empty database passes.
bool LocaleDatabase::ValidateDatabase() const {
  bool noLoops = true;
  bool validParents = true;
  const engine::Logger& errors = engine::default_logger();
  for (std::uint32_t index : _byName) {
    const Entry& entry = _entries[index];
    const Locale* locale = entry.locale;
    // Rule 1: the chain of ancestors ends within four steps. A parent that no record has reads as
    // EmptyLocale, which has no parent.
    bool chainEnds = false;
    const Entry* at = &entry;
    // The five steps look at the record and up to four ancestors. A chain with a fifth ancestor is
    // reported as a loop even if it would end there.
    for (int step = 0; step < 5; ++step) {
      if (!at || at->parent == kNone) {
        chainEnds = true;
        break;
      }
      at = at->parent == kMissing ? nullptr : &_entries[at->parent];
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
    } else if (entry.parent != kMissing) {
      // The index is valid here: a non-empty parent text was resolved either to an entry or to
      // kMissing. A locale that is not neutral may have a parent of either kind.
      if (locale->IsNeutral() && !_entries[entry.parent].locale->IsNeutral()) {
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
  // Counts broken rules, not records: ten records with bad parents and no loop give "1 of 2".
  int failed = (noLoops ? 0 : 1) + (validParents ? 0 : 1);
  SceneObjectLoggerExt::LogError<LocaleDatabase>("validation failed ({0} of {1} rules failed): {2}", failed,
                                                 2, summary);
  return false;
}

bool LocaleDatabase::LoadFromCollection(const std::vector<Locale>& locales, bool validate) {
  // Skips copying the records when the load will be refused anyway; the shared overload checks
  // _loaded before it looks at the null pointer.
  if (_loaded) return LoadFromSharedCollection(nullptr, validate);
  return LoadFromSharedCollection(std::make_shared<const std::vector<Locale>>(locales), validate);
}

bool LocaleDatabase::LoadFromCollection(std::vector<Locale>&& locales, bool validate) {
  // Returns before the move, so the caller's vector keeps its records when the load is refused.
  if (_loaded) return LoadFromSharedCollection(nullptr, validate);
  return LoadFromSharedCollection(std::make_shared<const std::vector<Locale>>(std::move(locales)), validate);
}

// Takes a share in the collection, which keeps the records that the entries point at alive.
// Returns false when already loaded or when validation fails.
bool LocaleDatabase::LoadFromSharedCollection(std::shared_ptr<const std::vector<Locale>> locales,
                                              bool validate) {
  if (_loaded) {
    SceneObjectLoggerExt::LogLog<LocaleDatabase>(
        "db already loaded with {0} entries. LocaleDatabases are immutable once loaded.", Count());
    return false;
  }
  // Set before the outcome is known, so a load that fails validation also uses up the one attempt.
  _loaded = true;
  // A null collection counts as a load of no records.
  if (!locales) return !validate || ValidateDatabase();
  _records = std::move(locales);
  std::size_t textSize = 0;
  for (const Locale& locale : *_records) {
    textSize += ViewOf(locale.Name()).size() + ViewOf(locale.EnglishName()).size();
  }
  // Room for the keys and both name paths of a typical table in one block.
  _texts.Reserve(textSize * 4);
  _ownedEntries.reserve(_records->size());
  _allLocalesByName.Reset(_records->size());
  _allLocalesByEnglishName.Reset(_records->size());
  for (const Locale& locale : *_records) Insert(locale);
  // Set once all insertions are done, because growth of _ownedEntries could leave an earlier view
  // pointing at old storage.
  _entries = _ownedEntries;
  ResolveParentsAndChildren();
  // Validation walks the records in name order, which the sorted lists give.
  ComputeSortedLists();
  if (validate && !ValidateDatabase()) {
    Clear();
    return false;
  }
  // Comes last so that no paths are built for a table that validation rejects.
  ComputePathCaches();
  return true;
}

bool LocaleDatabase::LoadFromJson(std::string_view jsonText, std::string_view source) {
  std::vector<Locale> locales;
  std::string error;
  // Text that cannot be read returns before any load begins, so _loaded is unchanged and another
  // load can still follow.
  if (!ReadLocalesJson(jsonText, locales, error)) {
    if (source.empty())
      SceneObjectLoggerExt::LogError<LocaleDatabase>("cannot load locale db from JSON: {0}", error);
    else
      SceneObjectLoggerExt::LogError<LocaleDatabase>("cannot load locale db from JSON {0}: {1}",
                                                     std::string(source), error);
    return false;
  }
  // JSON input is validated on every load, unlike collections, where the caller chooses.
  bool taken = LoadFromCollection(std::move(locales), true);
  // Logged whether or not the records were taken: after a failed validation the count is 0, and on
  // a database loaded earlier it is the count of that load.
  SceneObjectLoggerExt::LogLog<LocaleDatabase>("loaded locale db: {0} entries\n{1}", Count(),
                                               Common::ToStringExts::ToStringExt(_allLocalesListByName));
  return taken;
}

}  // namespace Brambleworks::Localization
