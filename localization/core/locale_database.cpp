/*
 * Holds locale records and answers lookups by name, ancestor path, parent and sort order from
 * views computed once at load time. A load takes one of two routes: records are inserted, linked
 * to their parents, sorted, optionally validated and then turned into views, or tables prepared
 * beforehand are adopted as they are. Both routes end in the same entry, child and order views,
 * which the readers use without knowing where they came from. Entries point into the record
 * collection and hold keys by view, so those must live as long as the entries do. Except through
 * LoadPrepared, a database loads at most once.
 */
#include "brambleworks/core/locale_database.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "brambleworks/core/composite_format.h"
#include "brambleworks/core/host_services.h"
#include "brambleworks/core/locale_json.h"
#include "brambleworks/core/to_string_exts.h"
#include "locale_storage.h"

namespace Brambleworks::Localization {

namespace {

// A line about the database, formatted only when the host writes it.
template <class... Args>
void LogLine(LogLevel level, std::string_view format, const Args&... args) {
  const HostServices& host = GetHostServices();
  if (host.Logs(level, typeid(LocaleDatabase)))
    host.Log(level, &typeid(LocaleDatabase), Common::Format(format, args...));
}

bool IsNullOrEmpty(const Locale::TextView& text) { return !text || text->empty(); }

// The text form of a locale in messages: its name, or nothing for a null name.
std::string TextOf(const Locale::TextView& text) { return text ? std::string(*text) : std::string(); }

}  // namespace

LocaleDatabase::LocaleDatabase() : _indexes(std::make_unique<Indexes>()) {}

// Destroying the std::unique_ptr needs the complete Indexes type, so the destructor is defined
// here, where that type is known.
LocaleDatabase::~LocaleDatabase() = default;

const std::shared_ptr<LocaleDatabase>& LocaleDatabase::EmptyDatabase() {
  static const std::shared_ptr<LocaleDatabase> empty = [] {
    auto database = std::make_shared<LocaleDatabase>();
    // Marking the shared instance as loaded makes LoadFromSharedCollection refuse it, so no caller
    // can fill the database that everyone else expects to be empty.
    database->_loaded = true;
    return database;
  }();
  return empty;
}

// Names win over English names: the second index is asked only when the first has no match. Both
// use the same normalized text and hash, so the caller normalizes once. The callbacks read
// _entries, which must therefore be set before this is called during a load.
std::uint32_t LocaleDatabase::FindIndex(std::string_view normalizedName, std::uint64_t hash) const {
  std::uint32_t found =
      _indexes->byName.Find(normalizedName, hash, [this](std::uint32_t i) { return _entries[i].key; });
  if (found != kNone) return found;
  return _indexes->byEnglishName.Find(normalizedName, hash,
                                      [this](std::uint32_t i) { return _entries[i].englishKey; });
}

const LocaleDatabase::Entry* LocaleDatabase::Find(const NormalizedKey& key) const {
  std::uint32_t found = FindIndex(key.view(), key.hash());
  return found == kNone ? nullptr : &_entries[found];
}

bool LocaleDatabase::ContainsLocale(std::string_view localeName) const {
  // A record with a null or empty name can be loaded under the empty key, yet an empty query is
  // still answered with false.
  if (localeName.empty()) return false;
  return Find(NormalizedKey(localeName)) != nullptr;
}

// An unknown name yields EmptyLocale() instead of an error, which lets JoinPath follow a parent
// that no record has.
const Locale& LocaleDatabase::operator[](std::string_view locale) const {
  const Entry* found = Find(NormalizedKey(locale));
  return found ? *found->locale : EmptyLocale();
}

template <class Walk>
std::string LocaleDatabase::JoinPath(const Locale& locale, std::string_view delimiter, Walk text) const {
  // Collect the chain first, root last, then join. A chain longer than the number of records must
  // run in a circle: that can only happen in an unvalidated load, and the walk stops there
  // instead of running forever.
  std::vector<const Locale*> chain{&locale};
  for (Locale::TextView parent = locale.Parent(); !IsNullOrEmpty(parent) && chain.size() <= Count() + 1;) {
    // The lookup accepts an English name as well as a name. A parent that no record has adds
    // EmptyLocale, whose parent is empty, and so ends the walk.
    chain.push_back(&(*this)[parent]);
    parent = chain.back()->Parent();
  }
  std::string path;
  for (auto l = chain.rbegin(); l != chain.rend(); ++l) {
    if (l != chain.rbegin()) path += delimiter;
    // A null text still takes its place as an empty segment. With delimiter "/", "de-AT" under
    // "de" gives "de/de-AT", but if no record is found for "de" the result is "/de-AT".
    path += text(**l).value_or(std::string_view());
  }
  return path;
}

// Walks the chain afresh on each call, so it accepts a locale that is not in the database and any
// delimiter. LocalePath returns the path stored at load time instead, which is joined with '/'.
std::string LocaleDatabase::GetLocaleNamePath(const Locale& locale, std::string_view delimiter) const {
  return JoinPath(locale, delimiter, [](const Locale& l) { return l.Name(); });
}

std::string LocaleDatabase::GetLocaleEnglishNamePath(const Locale& locale, std::string_view delimiter) const {
  return JoinPath(locale, delimiter, [](const Locale& l) { return l.EnglishName(); });
}

// Unlike Find, this consults the name index only, so LocalePath and LocaleEnglishPath return
// nullopt for a locale that is asked for by its English name.
const LocaleDatabase::Entry* LocaleDatabase::FindByName(std::string_view localeName) const {
  NormalizedKey key(localeName);
  std::uint32_t found =
      _indexes->byName.Find(key.view(), key.hash(), [this](std::uint32_t i) { return _entries[i].key; });
  return found == kNone ? nullptr : &_entries[found];
}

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

// Looks the name up among the parent keys written in the records, not among the locales
// themselves. A locale without children and an unknown name therefore both give an empty list.
LocaleDatabase::ChildList LocaleDatabase::Children(std::string_view parentName) const {
  NormalizedKey key(parentName);
  std::uint32_t group = _indexes->byParent.Find(
      key.view(), key.hash(), [this](std::uint32_t i) { return _childGroups[i].parentKey; });
  if (group == kNone) return {};
  const ChildGroup& found = _childGroups[group];
  return ChildList(_childKeys.data() + found.first, found.count);
}

// The NormalizedKey dies with this call, so the result is a view of the copy in texts and stays
// usable until texts is cleared. A null text is normalized like an empty one.
std::string_view LocaleDatabase::KeyOf(const Locale::TextView& text, std::uint64_t* hash) {
  NormalizedKey key(text.value_or(std::string_view()));
  if (hash) *hash = key.hash();
  return _indexes->texts.Copy(key.view());
}

// Adds one record unless its name or English name is taken; the first record with a key wins. A
// repeated name is dropped silently, a repeated English name with a warning. The entry keeps the
// address of the locale, so the collection it comes from must neither move nor die while the entry
// exists.
void LocaleDatabase::Insert(const Locale& locale) {
  auto index = static_cast<std::uint32_t>(_ownedEntries.size());
  std::uint64_t hash = 0;
  std::string_view key = KeyOf(locale.Name(), &hash);
  // The callbacks here read _ownedEntries because _entries is not set until all records are
  // inserted.
  auto keyOfName = [this](std::uint32_t i) { return _ownedEntries[i].key; };
  if (_indexes->byName.Find(key, hash, keyOfName) != kNone) return;
  // A record without English name cannot be found by one, so it takes no English-name key and
  // any number of such records can load.
  std::uint64_t englishHash = 0;
  std::string_view englishKey = KeyOf(locale.EnglishName(), &englishHash);
  auto keyOfEnglishName = [this](std::uint32_t i) { return _ownedEntries[i].englishKey; };
  if (!englishKey.empty()) {
    if (std::uint32_t taken = _indexes->byEnglishName.Find(englishKey, englishHash, keyOfEnglishName);
        taken != kNone) {
      // English names are keys too: keep the first record and report the one left out.
      LogLine(LogLevel::Warning, "locale {0} skipped: its English name '{1}' is already used by {2}",
              TextOf(locale.Name()), TextOf(locale.EnglishName()),
              TextOf(_ownedEntries[taken].locale->Name()));
      return;
    }
  }
  // An empty parentKey marks a root for ResolveParents and ComputeChildren, whether the parent
  // text was null or empty.
  std::string_view parentKey = IsNullOrEmpty(locale.Parent()) ? std::string_view() : KeyOf(locale.Parent());
  // The parent link starts as kNone. It can't be resolved yet, since the parent may come later in
  // the collection.
  _ownedEntries.push_back(Entry{&locale, key, englishKey, parentKey, {}, {}, kNone});
  _indexes->byName.Insert(key, hash, index, keyOfName);
  if (!englishKey.empty()) _indexes->byEnglishName.Insert(englishKey, englishHash, index, keyOfEnglishName);
}

// Drops the records and everything derived from them. _loaded is left as it is, so a database
// whose validation failed stays empty and refuses later collections.
void LocaleDatabase::Clear() {
  _ownedEntries.clear();
  _entries = {};
  _indexes->byName.Clear();
  _indexes->byEnglishName.Clear();
  _ownedByName.clear();
  _byName = {};
  _records.reset();
  _indexes->texts.Clear();
  // The views of no records are empty.
  ComputeViews();
}

// Needs every record inserted and _entries set, because FindIndex reads through it. Afterwards
// kNone means that no parent was named, and kMissing that one was named but no record has it. A
// parent may be named by its English name too.
void LocaleDatabase::ResolveParents() {
  // Each parent text is looked up once here; validation, the name paths and the children follow
  // the links.
  for (Entry& entry : _ownedEntries) {
    if (entry.parentKey.empty()) continue;
    std::uint32_t found = FindIndex(entry.parentKey, detail::TextIndex::Hash(entry.parentKey));
    entry.parent = found == kNone ? kMissing : found;
  }
}

// Groups children by parent key in two passes: the first counts each parent's children, the second
// writes their keys into one shared array. Parents A, B, A give the groups A with count 2 and B
// with count 1, so A starts at 0 and B at 2, and the three children land in slots 0, 2 and 1.
void LocaleDatabase::ComputeChildren() {
  std::vector<std::uint32_t> groupOf(_entries.size(), kNone);
  _indexes->byParent.Reset(_entries.size() / 2);
  _ownedChildGroups.clear();
  std::size_t children = 0;
  for (std::size_t i = 0; i < _ownedEntries.size(); ++i) {
    const Entry& entry = _ownedEntries[i];
    if (entry.parentKey.empty()) continue;
    auto group = static_cast<std::uint32_t>(_ownedChildGroups.size());
    // The index is offered the number that the next group would get. kNone back means the key was
    // new, so the group must be appended right away to make that number valid.
    std::uint32_t existing =
        _indexes->byParent.Insert(entry.parentKey, detail::TextIndex::Hash(entry.parentKey), group,
                                  [this](std::uint32_t g) { return _ownedChildGroups[g].parentKey; });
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
  for (ChildGroup& group : _ownedChildGroups) {
    group.first = next;
    next += group.count;
    // The count goes back to zero to serve as the write position in the second pass, which brings
    // it up to its full value again.
    group.count = 0;
  }
  _ownedChildKeys.assign(children, {});
  for (std::size_t i = 0; i < _ownedEntries.size(); ++i) {
    if (groupOf[i] == kNone) continue;
    ChildGroup& group = _ownedChildGroups[groupOf[i]];
    _ownedChildKeys[group.first + group.count++] = _ownedEntries[i].key;
  }
  // The views are taken last, because growing or reassigning the owned vectors could move their
  // storage.
  _childGroups = _ownedChildGroups;
  _childKeys = _ownedChildKeys;
}

// Returns entry numbers rather than entries, so the entries stay in insertion order and the parent
// links and indexes that refer to them stay valid. Without withEmpty, entries whose key is empty
// are left out, as for records with no English name.
std::vector<std::uint32_t> LocaleDatabase::SortedOrder(std::string_view Entry::*key, bool withEmpty) const {
  // Keys are unique within each index, so byte order of the keys is a total order. Entries in
  // that order already (a table written out sorted) need no sort.
  std::vector<std::uint32_t> order;
  for (std::size_t i = 0; i < _entries.size(); ++i)
    if (withEmpty || !(_entries[i].*key).empty()) order.push_back(static_cast<std::uint32_t>(i));
  auto less = [&](std::uint32_t a, std::uint32_t b) { return _entries[a].*key < _entries[b].*key; };
  if (!std::is_sorted(order.begin(), order.end(), less)) std::sort(order.begin(), order.end(), less);
  return order;
}

// Each order is walked once and split on the way, so the neutral and specific lists keep the order
// of the full list. _byName must be filled beforehand.
void LocaleDatabase::ComputeSortedLists() {
  auto fill = [&](std::span<const std::uint32_t> order, LocaleList& all, LocaleList& neutralList,
                  LocaleList& specific) {
    all.clear();
    neutralList.clear();
    specific.clear();
    for (std::uint32_t i : order) {
      const Locale& locale = *_entries[i].locale;
      all.emplace_back(locale);
      (locale.IsNeutral() ? neutralList : specific).emplace_back(locale);
    }
  };
  fill(_byName, _allLocalesListByName, _neutralLocalesListByName, _specificLocalesListByName);
  fill(SortedOrder(&Entry::englishKey, false), _allLocalesListByEnglishName, _neutralLocalesListByEnglishName,
       _specificLocalesListByEnglishName);
}

void LocaleDatabase::FillList(std::span<const std::uint32_t> order, LocaleList& list) const {
  list.reserve(order.size());
  for (std::uint32_t i : order) list.emplace_back(*_entries[i].locale);
}

// Adopts finished tables, so nothing is normalized, resolved, sorted or validated here, and the
// entries must already carry their parent links and paths. The tables are viewed, not copied, and
// must outlive the database. FillList only appends, so the lists have to be empty at this point.
void LocaleDatabase::LoadPrepared(const Prepared& prepared) {
  _loaded = true;
  _entries = prepared.entries;
  _indexes->byName.Adopt(prepared.byName, prepared.entries.size());
  // The English-name index gets its own count, since entries without an English name are not in it
  // and it can hold fewer than there are entries.
  _indexes->byEnglishName.Adopt(prepared.byEnglishName, prepared.englishNames);
  _indexes->byParent.Adopt(prepared.byParent, prepared.childGroups.size());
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

// Needs the links from ResolveParents and must give the same text as JoinPath with "/". For two
// records that are each other's parent, the walk from A collects A, B, A, B before the limit stops
// it, and the path reads "B/A/B/A".
void LocaleDatabase::ComputePathCaches() {
  // The walk of JoinPath over the resolved parent links: a missing parent reads as EmptyLocale
  // (no name, no parent), and a chain longer than the number of records runs in a circle, which
  // only an unvalidated load can hold, so the walk stops there.
  std::vector<const Locale*> chain;
  std::string path;
  auto cached = [&](auto text) {
    path.clear();
    for (auto l = chain.rbegin(); l != chain.rend(); ++l) {
      if (l != chain.rbegin()) path += '/';
      if (*l) path += text(**l).value_or(std::string_view());
    }
    return _indexes->texts.Copy(path);
  };
  for (std::uint32_t i : _byName) {
    Entry& entry = _ownedEntries[i];
    chain.assign(1, entry.locale);
    for (const Entry* at = &entry; at && at->parent != kNone && chain.size() <= Count() + 1;) {
      at = at->parent == kMissing ? nullptr : &_entries[at->parent];
      // A missing parent is kept as a null pointer, which adds an empty first segment to the path.
      chain.push_back(at ? at->locale : nullptr);
    }
    entry.path = cached([](const Locale& l) { return l.Name(); });
    entry.englishPath = cached([](const Locale& l) { return l.EnglishName(); });
  }
}

void LocaleDatabase::ComputeViews() {
  ComputeSortedLists();
  ComputePathCaches();
  ComputeChildren();
}

// Goes through all entries and logs each fault it finds instead of stopping at the first. It needs
// only the name order and the parent links, so a load can run it before the other views are
// computed.
bool LocaleDatabase::ValidateDatabase() const {
  bool noLoops = true;
  bool validParents = true;
  const HostServices& host = GetHostServices();
  auto error = [&host](const std::string& line) { host.Log(LogLevel::Error, nullptr, line); };
  for (std::uint32_t index : _byName) {
    const Entry& entry = _entries[index];
    const Locale& locale = *entry.locale;
    // Rule 1: the chain of ancestors ends within four steps. A parent that no record has reads as
    // EmptyLocale, which has no parent.
    const Entry* at = &entry;
    int steps = 0;
    for (; steps < 5 && at && at->parent != kNone; ++steps)
      at = at->parent == kMissing ? nullptr : &_entries[at->parent];
    // Four ancestors end the walk with steps at 4, which passes. A fifth step is reported as a
    // loop even if the chain would end there, so this rule also limits the depth.
    if (steps == 5) {
      noLoops = false;
      error("Locale parent loop starting with " + TextOf(locale.Name()));
    }
    // Rule 2: a locale without parent is neutral, and a neutral locale's parent is neutral.
    if (entry.parent == kNone) {
      if (locale.IsNeutral()) continue;
      error("Locale " + TextOf(locale.Name()) + " is not neutral but doesn't have a parent.");
    } else if (entry.parent == kMissing) {
      error("Locale " + TextOf(locale.Name()) + " has a non-existing locale as its parent: '" +
            TextOf(locale.Parent()) + "'");
    } else if (locale.IsNeutral() && !_entries[entry.parent].locale->IsNeutral()) {
      error("Neutral locale '" + TextOf(locale.Name()) + "' has non-neutral parent '" +
            TextOf(locale.Parent()) + "'");
    } else {
      // A specific locale may have a neutral or a specific parent, and a neutral one needs a
      // neutral parent. Only the faulty branches reach the assignment below.
      continue;
    }
    validParents = false;
  }
  if (noLoops && validParents) {
    LogLine(LogLevel::Info, "validation passed.");
    return true;
  }
  std::string summary;
  if (!noLoops) summary += "Loops detected among locales.\n";
  if (!validParents) summary += "Some locales don't have valid neutral parents.\n";
  int failed = (noLoops ? 0 : 1) + (validParents ? 0 : 1);
  LogLine(LogLevel::Error, "validation failed ({0} of {1} rules failed): {2}", failed, 2, summary);
  return false;
}

bool LocaleDatabase::LoadFromCollection(const std::vector<Locale>& locales, bool validate) {
  // A loaded database refuses the records anyway, so they are not copied just to be dropped.
  if (_loaded) return LoadFromSharedCollection(nullptr, validate);
  return LoadFromSharedCollection(std::make_shared<const std::vector<Locale>>(locales), validate);
}

bool LocaleDatabase::LoadFromCollection(std::vector<Locale>&& locales, bool validate) {
  // Returning before the move leaves the caller's records untouched when the database is already
  // loaded.
  if (_loaded) return LoadFromSharedCollection(nullptr, validate);
  return LoadFromSharedCollection(std::make_shared<const std::vector<Locale>>(std::move(locales)), validate);
}

// The other collection and JSON loads end here. The order of steps matters: insert all records,
// set _entries, resolve parents, sort by name, validate, then compute the views. Returns true only
// if this call loaded the database and any requested validation passed.
bool LocaleDatabase::LoadFromSharedCollection(std::shared_ptr<const std::vector<Locale>> locales,
                                              bool validate) {
  if (_loaded) {
    LogLine(LogLevel::Info, "db already loaded with {0} entries. LocaleDatabases are immutable once loaded.",
            Count());
    return false;
  }
  // Set before any record is read, so even a load that fails validation uses up the one chance to
  // load.
  _loaded = true;
  if (!locales) return !validate || ValidateDatabase();
  // Keeping the shared pointer keeps alive the locales that the entries point to.
  _records = std::move(locales);
  _ownedEntries.reserve(_records->size());
  _indexes->byName.Reset(_records->size());
  _indexes->byEnglishName.Reset(_records->size());
  for (const Locale& locale : *_records) Insert(locale);
  _entries = _ownedEntries;
  ResolveParents();
  // Validation reports faults in name order, and the load's log line lists the names so.
  _ownedByName = SortedOrder(&Entry::key, true);
  _byName = _ownedByName;
  if (validate && !ValidateDatabase()) {
    Clear();
    return false;
  }
  ComputeViews();
  return true;
}

// A text that can't be read returns before the database is touched, so another load may follow.
// Records that are read go through validation, which the caller can't turn off here.
bool LocaleDatabase::LoadFromJson(std::string_view jsonText, std::string_view source) {
  std::vector<Locale> records;
  std::string error;
  if (!ReadLocalesJson(jsonText, records, error)) {
    if (source.empty())
      LogLine(LogLevel::Error, "cannot load locale db from JSON: {0}", error);
    else
      LogLine(LogLevel::Error, "cannot load locale db from JSON {0}: {1}", std::string(source), error);
    return false;
  }
  const bool taken = LoadFromSharedCollection(
      _loaded ? nullptr : std::make_shared<const std::vector<Locale>>(std::move(records)), true);
  LogLine(LogLevel::Info, "loaded locale db: {0} entries\n{1}", Count(),
          Common::ToStringExts::ToStringExt(_allLocalesListByName));
  return taken;
}

}  // namespace Brambleworks::Localization
