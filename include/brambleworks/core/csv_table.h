#pragma once

// The texts of a CSV translation file, kept compact: the phrases and the texts each sit end to
// end in one buffer, a row's cells are 32-bit text ends (one per locale column, or a locale and
// a text end per translated cell when most of the row is empty), and the locale names are ids
// in a pool of interned names that a service shares with its sources. One string and one index slot per cell
// would cost several times the file's own size for a wide file of short cells.
//
// Rows keep their phrase's file order; a row's texts are ordered by locale, and locales by the
// header column that first names them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "brambleworks/core/locale_names.h"

namespace Brambleworks::Localization::Source {

/// A CSV translation file's texts in a compact form: the file's cells, back to back, indexed by
/// phrase and locale. Built once, in file order, then only read.
class CsvTable {
 public:
  /// No row or no locale.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  /// A table whose locale names go to a pool of its own.
  CsvTable();
  /// A table whose locale names go to `names` (a service's, shared with its other holders).
  explicit CsvTable(std::shared_ptr<LocaleNames> names);

  /// One phrase's texts, as a view of the table (valid while the table is unchanged).
  class Row {
   public:
    /// The row's phrase key.
    std::string_view phrase() const { return table_->phrase_of(row_); }
    /// Locale names of the row's texts, in order.
    std::vector<std::string> keys() const;
    /// How many texts the row has.
    std::size_t size() const;

   private:
    friend class CsvTable;
    Row(const CsvTable* table, std::size_t row) : table_(table), row_(row) {}
    const CsvTable* table_;
    std::size_t row_;
  };

  /// Building, in file order: locales first, then each row and its texts with rising locale
  /// ids. `add_locale` gives the locale's id and whether it is new (a name added again keeps its
  /// first id). `finish` ends the building and gives back spare room.
  ///@{
  std::pair<std::uint32_t, bool> add_locale(std::string_view name) {
    return add_locale(name, LocaleNames::hash_of(name));
  }
  std::pair<std::uint32_t, bool> add_locale(std::string_view name, std::size_t hash);
  void add_row(std::string_view phrase);
  void add_text(std::uint32_t locale, std::string_view text);
  void finish();
  ///@}
  /// Makes room for `locales` more locale names before a wide header is added.
  void reserve_locales(std::size_t locales);
  /// Starts loading the memory that adding a locale of hash `hash` (LocaleNames::hash_of) reads.
  void prefetch_locale(std::size_t hash) const { names_->prefetch(hash); }
  /// Makes room for `bytes` more bytes of texts before a row's texts are added.
  void reserve_texts(std::size_t bytes);

  /// The row of `phrase`, or npos; `hash` is TextHash of the phrase.
  std::size_t row_of(std::string_view phrase, std::size_t hash) const;
  /// The same, hashing the phrase itself.
  std::size_t row_of(std::string_view phrase) const;
  /// The row of `phrase`, or none.
  std::optional<Row> find(std::string_view phrase) const;
  /// Whether the table has a row of `phrase`.
  bool contains(std::string_view phrase) const { return row_of(phrase) != npos; }

  /// The text stored for exactly (phrase, locale) as a string that lives as long as the table is
  /// unchanged, or null. The string is made at the first look-up of that text.
  const std::string* text(std::string_view phrase, std::size_t hash, std::string_view locale) const;

  /// How many rows (phrases) the table has.
  std::size_t size() const { return rows_.size(); }
  /// How many locale columns the table has.
  std::size_t locale_count() const { return locale_count_; }
  /// The name of the locale with id `locale`.
  std::string_view locale_name(std::size_t locale) const { return names_->name(id_of(locale)); }
  /// The id of the locale `name`, or npos.
  std::size_t locale_of(std::string_view name) const;
  /// Every phrase key, in file order.
  std::vector<std::string> keys() const;
  /// The pool the table's locale names are in.
  const std::shared_ptr<LocaleNames>& names() const { return names_; }

  /// Calls on_phrase(phrase) for each row, then on_text(locale, text) for each of its texts. The
  /// locale's view stays valid as long as the pool does.
  template <class OnPhrase, class OnText>
  void for_each(OnPhrase&& on_phrase, OnText&& on_text) const {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      on_phrase(phrase_of(r));
      for_row(r, [&](std::size_t l, std::size_t, std::string_view text) { on_text(locale_name(l), text); });
    }
  }

  /// Gives each locale the name `rename(name)` gives it. When two locales get the same name, a
  /// row's text under the later one wins.
  template <class Rename>
  void rename_locales(Rename&& rename) {
    // Most names stay as they are (a database knows a wide file's few real locales): only the
    // others are looked up.
    std::vector<std::pair<std::size_t, LocaleNames::Id>> changed;
    for (std::size_t l = 0; l < locale_count(); ++l) {
      const std::string_view name = locale_name(l);
      const std::string_view to = rename(name);
      if (to != name) changed.emplace_back(l, names_->intern(to));
    }
    if (changed.empty()) return;
    std::vector<LocaleNames::Id> ids(locale_count());
    for (std::size_t l = 0; l < ids.size(); ++l) ids[l] = id_of(l);
    for (const auto& [l, id] : changed) ids[l] = id;
    rename_to(std::move(ids));
  }
  /// The same texts under the names `rename(name)` gives each locale (see rename_locales).
  template <class Rename>
  CsvTable renamed(Rename&& rename) const {
    CsvTable out = *this;
    out.rename_locales(rename);
    return out;
  }

  /// Bytes the table keeps on the heap, its pool of names included.
  std::size_t held_bytes() const;

 private:
  // Open addressing over ids 0..n-1 whose keys the table knows; slots hold id + 1, 0 is empty.
  struct Index {
    std::vector<std::uint32_t> slots;
    template <class KeyOf>
    std::size_t find(std::string_view key, std::size_t hash, KeyOf&& key_of) const;
    template <class KeyOf>
    void insert(std::size_t id, std::size_t hash, KeyOf&& key_of);
  };

  // A row: where its phrase ends, where its texts start, and its first entry in cells_.
  struct RowData {
    std::uint32_t phrase_end;  // the phrase runs from the previous row's end
    std::uint32_t text_start;
    std::uint64_t first;
  };

  std::string_view phrase_of(std::size_t row) const;
  std::size_t row_end(std::size_t row) const {
    return row + 1 < rows_.size() ? static_cast<std::size_t>(rows_[row + 1].first) : cells_.size();
  }
  // A row is kept dense (one text end per column; an empty text is not translated) unless fewer
  // than half its cells are translated; then sparse, as (locale, text end) pairs, so its size
  // is never more than one entry per column.
  bool dense(std::size_t row) const { return row_end(row) - rows_[row].first == locale_count_; }
  // Calls f(locale, entry, text) for each translated cell of `row`, in locale order; `entry` is
  // the cell's text end in cells_.
  template <class F>
  void for_row(std::size_t row, F&& f) const {
    std::size_t start = rows_[row].text_start;
    const std::size_t first = rows_[row].first, last = row_end(row);
    const bool is_dense = dense(row);
    for (std::size_t e = first; e < last; e += is_dense ? 1 : 2) {
      const std::size_t at = is_dense ? e : e + 1;
      const std::size_t end = cells_[at];
      if (end != start)
        f(is_dense ? e - first : static_cast<std::size_t>(cells_[e]), at,
          std::string_view(texts_).substr(start, end - start));
      start = end;
    }
  }
  // The text end entry of (row, locale) in cells_, or npos when that cell is not translated.
  std::size_t entry_of(std::size_t row, std::size_t locale) const;
  // The text that ends at entry `entry` of `row`.
  std::string_view text_at(std::size_t row, std::size_t entry) const;
  // Fills the current row's cells up to `column` as not translated.
  void fill_row(std::size_t column);
  // Ends the current row: completes it, and makes it sparse when that is smaller.
  void close_row();
  void rename_to(std::vector<LocaleNames::Id> ids);
  // The table's locale of pool id `id`, or npos.
  std::size_t local_of(LocaleNames::Id id) const;
  void index_locales();

  std::shared_ptr<LocaleNames> names_;
  std::string phrases_;
  std::string texts_;
  std::vector<RowData> rows_;
  std::vector<std::uint32_t> cells_;
  // The pool id of each locale column; empty while they are the consecutive ids from first_id_
  // on, as a new pool numbers a wide header's names.
  std::vector<LocaleNames::Id> locales_;
  LocaleNames::Id first_id_ = 0;
  std::size_t locale_count_ = 0;
  std::size_t reserved_locales_ = 0;  // how many locales the header being added has
  LocaleNames::Id id_of(std::size_t locale) const {
    return locales_.empty() ? static_cast<LocaleNames::Id>(first_id_ + locale) : locales_[locale];
  }
  // The locales' order by pool id, for a table whose ids do not rise with its columns (empty
  // when they do: a new pool numbers a wide header's names in column order).
  std::vector<std::uint32_t> by_id_;
  // Whether locales_ rises. While the table is built with ids that do not: the table's locale + 1
  // by pool id, 0 for none.
  bool sorted_ = true;
  std::vector<std::uint32_t> building_;
  Index phrase_index_;
  // Texts handed out as strings, by cell.
  mutable std::unordered_map<std::size_t, std::string> strings_;
};

}  // namespace Brambleworks::Localization::Source
