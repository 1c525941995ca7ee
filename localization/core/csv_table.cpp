#include "brambleworks/core/csv_table.h"

#include <algorithm>
#include <utility>

#include "brambleworks/core/translation_table.h"

namespace Brambleworks::Localization::Source {

namespace {
std::uint32_t offset(std::size_t value) { return static_cast<std::uint32_t>(value); }
}  // namespace

template <class KeyOf>
std::size_t CsvTable::Index::find(std::string_view key, std::size_t hash, KeyOf&& key_of) const {
  if (slots.empty()) return npos;
  std::size_t mask = slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    if (slots[i] == 0) return npos;
    if (key_of(slots[i] - 1) == key) return slots[i] - 1;
  }
}

template <class KeyOf>
void CsvTable::Index::insert(std::size_t id, std::size_t hash, KeyOf&& key_of) {
  // Ids come in order, so `id` is the number already in; the table stays at most 3/4 full.
  if ((id + 1) * 4 > slots.size() * 3) {
    std::size_t capacity = slots.empty() ? 16 : slots.size() * 2;
    slots.assign(capacity, 0);
    for (std::size_t i = 0; i < id; ++i) insert(i, TextHash{}(key_of(i)), key_of);
  }
  std::size_t mask = slots.size() - 1;
  std::size_t i = hash & mask;
  while (slots[i] != 0) i = (i + 1) & mask;
  slots[i] = offset(id + 1);
}

std::string_view CsvTable::phrase_of(std::size_t row) const {
  std::size_t start = row == 0 ? 0 : rows_[row - 1].phrase_end;
  return std::string_view(phrases_).substr(start, rows_[row].phrase_end - start);
}

std::string_view CsvTable::text_of(std::size_t cell) const {
  std::size_t start = cell == 0 ? 0 : cells_[cell - 1].text_end;
  return std::string_view(texts_).substr(start, cells_[cell].text_end - start);
}

std::string_view CsvTable::locale_name(std::size_t locale) const {
  std::size_t start = locale == 0 ? 0 : locale_ends_[locale - 1];
  return std::string_view(names_).substr(start, locale_ends_[locale] - start);
}

std::uint32_t CsvTable::add_locale(std::string_view name) {
  std::size_t id = locale_ends_.size();
  names_.append(name);
  locale_ends_.push_back(offset(names_.size()));
  locale_index_.insert(id, TextHash{}(name), [this](std::size_t l) { return locale_name(l); });
  return offset(id);
}

void CsvTable::add_row(std::string_view phrase) {
  std::size_t id = rows_.size();
  phrases_.append(phrase);
  rows_.push_back({offset(phrases_.size()), offset(cells_.size())});
  phrase_index_.insert(id, TextHash{}(phrase), [this](std::size_t r) { return phrase_of(r); });
}

void CsvTable::add_text(std::uint32_t locale, std::string_view text) {
  texts_.append(text);
  cells_.push_back({locale, offset(texts_.size())});
}

void CsvTable::finish() {
  phrases_.shrink_to_fit();
  names_.shrink_to_fit();
  texts_.shrink_to_fit();
  rows_.shrink_to_fit();
  locale_ends_.shrink_to_fit();
  cells_.shrink_to_fit();
}

std::size_t CsvTable::row_of(std::string_view phrase, std::size_t hash) const {
  return phrase_index_.find(phrase, hash, [this](std::size_t r) { return phrase_of(r); });
}

std::size_t CsvTable::row_of(std::string_view phrase) const { return row_of(phrase, TextHash{}(phrase)); }

std::size_t CsvTable::locale_of(std::string_view name) const {
  return locale_index_.find(name, TextHash{}(name), [this](std::size_t l) { return locale_name(l); });
}

std::optional<CsvTable::Row> CsvTable::find(std::string_view phrase) const {
  std::size_t row = row_of(phrase);
  if (row == npos) return std::nullopt;
  return Row(this, row);
}

const std::string* CsvTable::text(std::string_view phrase, std::size_t hash, std::string_view locale) const {
  std::size_t row = row_of(phrase, hash);
  if (row == npos) return nullptr;
  std::size_t id = locale_of(locale);
  if (id == npos) return nullptr;
  auto first = cells_.begin() + rows_[row].first_cell;
  auto last = cells_.begin() + static_cast<std::ptrdiff_t>(cells_end(row));
  auto cell = std::lower_bound(first, last, id, [](const Cell& c, std::size_t l) { return c.locale < l; });
  if (cell == last || cell->locale != id) return nullptr;
  auto index = offset(static_cast<std::size_t>(cell - cells_.begin()));
  auto [it, added] = strings_.try_emplace(index);
  if (added) it->second.assign(text_of(index));
  return &it->second;
}

std::vector<std::string> CsvTable::Row::keys() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (std::size_t c = table_->rows_[row_].first_cell; c < table_->cells_end(row_); ++c)
    out.emplace_back(table_->locale_name(table_->cells_[c].locale));
  return out;
}

std::vector<std::string> CsvTable::keys() const {
  std::vector<std::string> out;
  out.reserve(rows_.size());
  for (std::size_t r = 0; r < rows_.size(); ++r) out.emplace_back(phrase_of(r));
  return out;
}

CsvTable CsvTable::renamed_to(const std::vector<std::string>& names) const {
  CsvTable out;
  std::vector<std::uint32_t> new_id(names.size());
  for (std::size_t l = 0; l < names.size(); ++l) {
    std::size_t id = out.locale_of(names[l]);
    new_id[l] = id == npos ? out.add_locale(names[l]) : offset(id);
  }
  out.texts_.reserve(texts_.size());
  out.cells_.reserve(cells_.size());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;  // (new locale, cell), one row's
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    out.add_row(phrase_of(r));
    cells.clear();
    for (std::size_t c = rows_[r].first_cell; c < cells_end(r); ++c)
      cells.emplace_back(new_id[cells_[c].locale], offset(c));
    // Cells are in old locale order, so after a stable sort the last of each run of one new
    // locale is the later column's text.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < cells.size(); ++i)
      if (i + 1 == cells.size() || cells[i + 1].first != cells[i].first)
        out.add_text(cells[i].first, text_of(cells[i].second));
  }
  out.finish();
  return out;
}

std::size_t CsvTable::held_bytes() const {
  auto string_bytes = [](const std::string& s) {
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
  };
  std::size_t held =
      string_bytes(phrases_) + string_bytes(names_) + string_bytes(texts_) +
      rows_.capacity() * sizeof(RowData) + locale_ends_.capacity() * sizeof(std::uint32_t) +
      cells_.capacity() * sizeof(Cell) +
      (phrase_index_.slots.capacity() + locale_index_.slots.capacity()) * sizeof(std::uint32_t);
  // A node per handed-out string (its key, the string and the node's link and hash) and the
  // buckets.
  held += strings_.bucket_count() * sizeof(void*);
  for (const auto& [cell, text] : strings_)
    held += sizeof(std::pair<const std::uint32_t, std::string>) + 2 * sizeof(void*) + string_bytes(text);
  return held;
}

}  // namespace Brambleworks::Localization::Source
