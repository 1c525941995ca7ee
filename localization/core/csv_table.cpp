/*
 * Stores a phrase-by-locale table in flat buffers: phrases in one string, texts in another, cut up
 * by 32-bit end offsets. Building has a fixed order: add_locale for the columns, then add_row and
 * its add_text calls for each row, then finish, which closes the last row and settles how locale
 * ids are found. A lookup hashes the phrase to a row, turns the locale name into a pool id and
 * that into a column, then finds the cell holding the text's end. Rows with texts for fewer than
 * half the locales become (locale, end) pairs; the others keep one end per column.
 */
#include "brambleworks/core/csv_table.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "brambleworks/core/translation_table.h"

namespace Brambleworks::Localization::Source {

namespace {
// Buffer sizes, row ids and column numbers must stay below 2^32, as a larger value would wrap
// here.
std::uint32_t offset(std::size_t value) { return static_cast<std::uint32_t>(value); }
}  // namespace

// A slot holds id + 1, with 0 for empty, and a collision moves on to the next slot. The search
// ends because insert leaves at least a quarter of the slots empty.
template <class KeyOf>
std::size_t CsvTable::Index::find(std::string_view key, std::size_t hash, KeyOf&& key_of) const {
  if (slots.empty()) return npos;
  std::size_t mask = slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    if (slots[i] == 0) return npos;
    if (key_of(slots[i] - 1) == key) return slots[i] - 1;
  }
}

// Keys are not compared here: equal keys both go in, and find returns the lower id, which sits
// earlier on the probe path. `hash` must be the key's TextHash, since growing computes it again.
template <class KeyOf>
void CsvTable::Index::insert(std::size_t id, std::size_t hash, KeyOf&& key_of) {
  // Ids come in order, so `id` is the number already in; the table stays at most 3/4 full.
  if ((id + 1) * 4 > slots.size() * 3) {
    // Doubling from 16 keeps the size a power of two, as `hash & mask` needs. With 16 slots, id 12
    // gives 13 * 4 = 52 > 48, so the table grows to 32.
    std::size_t capacity = slots.empty() ? 16 : slots.size() * 2;
    slots.assign(capacity, 0);
    for (std::size_t i = 0; i < id; ++i) insert(i, TextHash{}(key_of(i)), key_of);
  }
  std::size_t mask = slots.size() - 1;
  std::size_t i = hash & mask;
  while (slots[i] != 0) i = (i + 1) & mask;
  slots[i] = offset(id + 1);
}

CsvTable::CsvTable() : names_(std::make_shared<LocaleNames>()) {}

CsvTable::CsvTable(std::shared_ptr<LocaleNames> names)
    : names_(names ? std::move(names) : std::make_shared<LocaleNames>()) {}

// A row's phrase starts where the one before it ended: with ends 5 and 9, row 1 is bytes 5 to 8.
std::string_view CsvTable::phrase_of(std::size_t row) const {
  std::size_t start = row == 0 ? 0 : rows_[row - 1].phrase_end;
  return std::string_view(phrases_).substr(start, rows_[row].phrase_end - start);
}

// `entry` is the index in cells_ of the text's end. The start is the previous end, one cell back
// in a dense row and two in a sparse one. Columns left out of a sparse row have no bytes, so the
// previous pair's end is still the right start.
std::string_view CsvTable::text_at(std::size_t row, std::size_t entry) const {
  const std::size_t first_end = dense(row) ? rows_[row].first : rows_[row].first + 1;
  const std::size_t start = entry == first_end ? rows_[row].text_start : cells_[entry - (dense(row) ? 1 : 2)];
  return std::string_view(texts_).substr(start, cells_[entry] - start);
}

std::size_t CsvTable::entry_of(std::size_t row, std::size_t locale) const {
  const std::size_t first = rows_[row].first, last = row_end(row);
  if (dense(row)) return text_at(row, first + locale).empty() ? npos : first + locale;
  // Sparse: (locale, end) pairs in locale order.
  std::size_t low = 0, high = (last - first) / 2;
  // With first = 10 and pairs for locales 2 and 5, a search for 5 stops at low = 1 and returns 10
  // + 2 + 1 = 13, the cell of its end.
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    if (cells_[first + 2 * mid] < locale)
      low = mid + 1;
    else
      high = mid;
  }
  return low < (last - first) / 2 && cells_[first + 2 * low] == locale ? first + 2 * low + 1 : npos;
}

void CsvTable::reserve_locales(std::size_t locales) {
  names_->reserve(locales);
  // Kept for add_locale, which allocates locales_ only when the ids stop being consecutive.
  reserved_locales_ = locales;
}

std::pair<std::uint32_t, bool> CsvTable::add_locale(std::string_view name, std::size_t hash) {
  bool added = false;
  const LocaleNames::Id id = names_->intern(name, hash, &added);
  // A name new to the pool is new to the table; another may be a column added before.
  if (!added)
    if (std::size_t found = local_of(id); found != npos) return {offset(found), false};
  // While the ids follow one another (a new pool numbers a header's names so), none is stored.
  if (locales_.empty() && (locale_count_ == 0 || id == first_id_ + locale_count_)) {
    // Ids 7, 8, 9 are held as first_id_ = 7 and a count of 3.
    if (locale_count_ == 0) first_id_ = id;
    return {offset(locale_count_++), true};
  }
  if (locales_.empty()) {
    locales_.reserve(std::max(reserved_locales_, locale_count_ + 1));
    // Writes the range out as a list: after 7, 8, 9, an id of 12 leaves 7, 8, 9, 12.
    for (std::size_t l = 0; l < locale_count_; ++l)
      locales_.push_back(static_cast<LocaleNames::Id>(first_id_ + l));
  }
  if (sorted_ && id < locales_.back()) {
    // Ids out of order (names the pool knew before, beside new ones): found by id from now on.
    sorted_ = false;
    // building_ maps a pool id to its column + 1, with 0 for an id that has no column.
    building_.assign(names_->size(), 0);
    for (std::size_t l = 0; l < locales_.size(); ++l) building_[locales_[l]] = offset(l + 1);
  }
  if (!sorted_) {
    if (building_.size() <= id) building_.resize(std::max<std::size_t>(names_->size(), id + 1), 0);
    building_[id] = offset(locale_count_ + 1);
  }
  locales_.push_back(id);
  return {offset(locale_count_++), true};
}

// Gives skipped columns the current end of texts_, which makes them empty: if column 0 ended at 2,
// a text for column 3 first stores 2 for columns 1 and 2.
void CsvTable::fill_row(std::size_t column) {
  if (rows_.empty()) return;
  const std::size_t target = rows_.back().first + column;
  if (cells_.size() < target) cells_.resize(target, offset(texts_.size()));
}

// Runs once per row, since a second pass would read pairs as ends. With 10 locales, 3 texts take 6
// cells instead of 10, while 5 texts would need 10 and stay dense. A sparse row is thus shorter
// than locale_count_.
void CsvTable::close_row() {
  if (rows_.empty()) return;
  fill_row(locale_count_);
  const std::size_t first = rows_.back().first;
  std::size_t translated = 0;
  std::uint32_t start = rows_.back().text_start;
  for (std::size_t e = first; e < cells_.size(); start = cells_[e++])
    if (cells_[e] != start) ++translated;
  if (2 * translated >= locale_count_) return;
  // Fewer pairs than the ends they are made from: the row ends up shorter.
  const std::vector<std::uint32_t> ends(cells_.begin() + static_cast<std::ptrdiff_t>(first), cells_.end());
  // Pairs are written over the ends and can overtake them, so the loop reads from the copy.
  std::size_t out = first;
  start = rows_.back().text_start;
  for (std::size_t l = 0; l < locale_count_; ++l) {
    const std::uint32_t end = ends[l];
    if (end != start) {
      cells_[out++] = offset(l);
      cells_[out++] = end;
    }
    start = end;
  }
  cells_.resize(out);
}

void CsvTable::reserve_texts(std::size_t bytes) {
  // Exactly for a file of one wide row, so that no spare room is copied away at the end;
  // geometrically for many rows.
  const std::size_t need = texts_.size() + bytes;
  if (need > texts_.capacity()) texts_.reserve(std::max(need, texts_.capacity() + texts_.capacity() / 2));
}

void CsvTable::add_row(std::string_view phrase) {
  // Closing can shorten cells_, so it must come before the new row takes cells_.size() as its
  // start.
  close_row();
  if (rows_.empty()) cells_.reserve(locale_count_);
  std::size_t id = rows_.size();
  phrases_.append(phrase);
  rows_.push_back({offset(phrases_.size()), offset(texts_.size()), cells_.size()});
  phrase_index_.insert(id, TextHash{}(phrase), [this](std::size_t r) { return phrase_of(r); });
}

// Columns must come in rising order, each at most once per row, because the end is simply
// appended.
void CsvTable::add_text(std::uint32_t locale, std::string_view text) {
  fill_row(locale);
  texts_.append(text);
  cells_.push_back(offset(texts_.size()));
}

// Replaces the build-time map with the smallest form that fits: a range, a sorted list, or by_id_,
// the columns ordered by id. Ids 5, 2, 9 give by_id_ = 1, 0, 2.
void CsvTable::index_locales() {
  building_ = {};
  by_id_ = {};
  sorted_ = true;
  if (locales_.empty()) return;
  bool consecutive = true;
  for (std::size_t l = 1; l < locales_.size() && consecutive; ++l)
    consecutive = locales_[l] == locales_[0] + l;
  if (consecutive) {
    first_id_ = locales_[0];
    locales_ = {};
    return;
  }
  if (std::is_sorted(locales_.begin(), locales_.end())) return;
  sorted_ = false;
  by_id_.resize(locales_.size());
  std::iota(by_id_.begin(), by_id_.end(), 0u);
  std::sort(by_id_.begin(), by_id_.end(),
            [this](std::uint32_t a, std::uint32_t b) { return locales_[a] < locales_[b]; });
}

void CsvTable::finish() {
  close_row();
  phrases_.shrink_to_fit();
  // The texts were given room for their cells' quotes too: a little more is not worth a copy.
  if (texts_.capacity() - texts_.size() > texts_.size() / 16) texts_.shrink_to_fit();
  rows_.shrink_to_fit();
  cells_.shrink_to_fit();
  locales_.shrink_to_fit();
  index_locales();
}

// building_ is checked first, because by_id_ stays empty until index_locales runs. An empty
// locales_ means the ids form a range.
std::size_t CsvTable::local_of(LocaleNames::Id id) const {
  if (id == LocaleNames::npos) return npos;
  if (!building_.empty()) return id < building_.size() && building_[id] != 0 ? building_[id] - 1 : npos;
  if (locales_.empty()) return id >= first_id_ && id - first_id_ < locale_count_ ? id - first_id_ : npos;
  if (sorted_) {
    auto it = std::lower_bound(locales_.begin(), locales_.end(), id);
    return it != locales_.end() && *it == id ? static_cast<std::size_t>(it - locales_.begin()) : npos;
  }
  auto it = std::lower_bound(by_id_.begin(), by_id_.end(), id,
                             [this](std::uint32_t l, LocaleNames::Id want) { return locales_[l] < want; });
  return it != by_id_.end() && locales_[*it] == id ? *it : npos;
}

std::size_t CsvTable::row_of(std::string_view phrase, std::size_t hash) const {
  return phrase_index_.find(phrase, hash, [this](std::size_t r) { return phrase_of(r); });
}

std::size_t CsvTable::row_of(std::string_view phrase) const { return row_of(phrase, TextHash{}(phrase)); }

std::size_t CsvTable::locale_of(std::string_view name) const { return local_of(names_->find(name)); }

std::optional<CsvTable::Row> CsvTable::find(std::string_view phrase) const {
  std::size_t row = row_of(phrase);
  if (row == npos) return std::nullopt;
  return Row(this, row);
}

// Returns null for an unknown phrase, an unknown locale or an empty text. Though const, it fills
// strings_ with one string per cell on first request, so repeated calls return the same pointer.
const std::string* CsvTable::text(std::string_view phrase, std::size_t hash, std::string_view locale) const {
  std::size_t row = row_of(phrase, hash);
  if (row == npos) return nullptr;
  std::size_t id = locale_of(locale);
  if (id == npos) return nullptr;
  const std::size_t entry = entry_of(row, id);
  if (entry == npos) return nullptr;
  auto [it, added] = strings_.try_emplace(entry);
  if (added) it->second.assign(text_at(row, entry));
  return &it->second;
}

// Nothing is cached: each call walks the row.
std::size_t CsvTable::Row::size() const {
  std::size_t n = 0;
  table_->for_row(row_, [&](std::size_t, std::size_t, std::string_view) { ++n; });
  return n;
}

std::vector<std::string> CsvTable::Row::keys() const {
  std::vector<std::string> out;
  table_->for_row(
      row_, [&](std::size_t l, std::size_t, std::string_view) { out.emplace_back(table_->locale_name(l)); });
  return out;
}

std::vector<std::string> CsvTable::keys() const {
  std::vector<std::string> out;
  out.reserve(rows_.size());
  for (std::size_t r = 0; r < rows_.size(); ++r) out.emplace_back(phrase_of(r));
  return out;
}

// `ids` holds one id per column, each already in the pool, since it indexes `seen` directly.
void CsvTable::rename_to(std::vector<LocaleNames::Id> ids) {
  // Names that stay apart keep every cell where it is: only the columns' ids change.
  std::vector<bool> seen(names_->size());
  bool apart = true;
  for (LocaleNames::Id id : ids) {
    if (seen[id]) {
      apart = false;
      break;
    }
    seen[id] = true;
  }
  // Cached strings are keyed by cell position, which a merge changes. Pointers returned by text()
  // end here.
  strings_.clear();
  if (apart) {
    locales_ = std::move(ids);
    index_locales();
    return;
  }
  // Two columns share a name: the later column's text wins in each row.
  CsvTable out(names_);
  std::vector<std::uint32_t> column_of(ids.size());  // old column -> new column
  // add_locale returns the existing column for a repeated name: ids 4, 7, 4 give columns 0, 1, 0.
  for (std::size_t l = 0; l < ids.size(); ++l) column_of[l] = out.add_locale(names_->name(ids[l])).first;
  std::vector<std::string_view> text_of(out.locale_count());  // new column -> the text it takes
  for (std::size_t r = 0; r < size(); ++r) {
    out.add_row(phrase_of(r));
    // Without this reset, a row lacking a column would take the text of the row before.
    std::fill(text_of.begin(), text_of.end(), std::string_view());
    // The views point into this table's texts_, which stays in place until the final move.
    for_row(r, [&](std::size_t l, std::size_t, std::string_view text) { text_of[column_of[l]] = text; });
    for (std::size_t l = 0; l < text_of.size(); ++l)
      if (!text_of[l].empty()) out.add_text(offset(l), text_of[l]);
  }
  out.finish();
  *this = std::move(out);
}

// Counts heap memory by capacity; strings short enough to sit inside their object add nothing. A
// name pool shared between tables is counted in full by each.
std::size_t CsvTable::held_bytes() const {
  auto string_bytes = [](const std::string& s) {
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
  };
  std::size_t held = names_->held_bytes() + string_bytes(phrases_) + string_bytes(texts_) +
                     rows_.capacity() * sizeof(RowData) +
                     (cells_.capacity() + locales_.capacity() + by_id_.capacity() + building_.capacity() +
                      phrase_index_.slots.capacity()) *
                         sizeof(std::uint32_t);
  // A node per handed-out string (its key, the string and the node's link and hash) and the
  // buckets.
  held += strings_.bucket_count() * sizeof(void*);
  for (const auto& [cell, text] : strings_)
    held += sizeof(std::pair<const std::size_t, std::string>) + 2 * sizeof(void*) + string_bytes(text);
  return held;
}

}  // namespace Brambleworks::Localization::Source
