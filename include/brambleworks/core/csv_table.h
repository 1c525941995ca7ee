#pragma once

// The texts of a CSV translation file, kept compact: the phrases, the locale names and the texts
// each sit end to end in one buffer, and rows and cells are 32-bit offsets into them. One string
// and one index slot per cell would cost several times the file's own size for a wide file of
// short cells.
//
// Rows keep their phrase's file order; a row's texts are ordered by locale, and locales by the
// header column that first names them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Brambleworks::Localization::Source {

/// A CSV translation file's texts in a compact form: the file's cells, back to back, indexed by
/// phrase and locale. Built once, in file order, then only read.
class CsvTable {
 public:
  /// No row or no locale.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  /// One phrase's texts, as a view of the table (valid while the table is unchanged).
  class Row {
   public:
    /// The row's phrase key.
    std::string_view phrase() const { return table_->phrase_of(row_); }
    /// Locale names of the row's texts, in order.
    std::vector<std::string> keys() const;
    /// How many texts the row has.
    std::size_t size() const { return table_->cells_end(row_) - table_->rows_[row_].first_cell; }

   private:
    friend class CsvTable;
    Row(const CsvTable* table, std::size_t row) : table_(table), row_(row) {}
    const CsvTable* table_;
    std::size_t row_;
  };

  /// Building, in file order: locales first (each name once), then each row and its texts with
  /// rising locale ids. `finish` ends the building and gives back spare room.
  ///@{
  std::uint32_t add_locale(std::string_view name);
  void add_row(std::string_view phrase);
  void add_text(std::uint32_t locale, std::string_view text);
  void finish();
  ///@}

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
  std::size_t locale_count() const { return locale_ends_.size(); }
  /// The name of the locale with id `locale`.
  std::string_view locale_name(std::size_t locale) const;
  /// The id of the locale `name`, or npos.
  std::size_t locale_of(std::string_view name) const;
  /// Every phrase key, in file order.
  std::vector<std::string> keys() const;

  /// Calls on_phrase(phrase) for each row, then on_text(locale, text) for each of its texts.
  template <class OnPhrase, class OnText>
  void for_each(OnPhrase&& on_phrase, OnText&& on_text) const {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      on_phrase(phrase_of(r));
      for (std::size_t c = rows_[r].first_cell; c < cells_end(r); ++c)
        on_text(locale_name(cells_[c].locale), text_of(c));
    }
  }

  /// The same texts under the names `rename(name)` gives each locale. When two locales get the
  /// same name, a row's text under the later one wins.
  template <class Rename>
  CsvTable renamed(Rename&& rename) const {
    std::vector<std::string> names;
    names.reserve(locale_count());
    for (std::size_t l = 0; l < locale_count(); ++l) names.emplace_back(rename(locale_name(l)));
    return renamed_to(names);
  }

  /// Bytes the table keeps on the heap.
  std::size_t held_bytes() const;

 private:
  struct RowData {
    std::uint32_t phrase_end;  // the phrase runs from the previous row's end
    std::uint32_t first_cell;
  };
  struct Cell {
    std::uint32_t locale;
    std::uint32_t text_end;  // the text runs from the previous cell's end
  };

  // Open addressing over ids 0..n-1 whose keys the table knows; slots hold id + 1, 0 is empty.
  struct Index {
    std::vector<std::uint32_t> slots;
    template <class KeyOf>
    std::size_t find(std::string_view key, std::size_t hash, KeyOf&& key_of) const;
    template <class KeyOf>
    void insert(std::size_t id, std::size_t hash, KeyOf&& key_of);
  };

  std::string_view phrase_of(std::size_t row) const;
  std::string_view text_of(std::size_t cell) const;
  std::size_t cells_end(std::size_t row) const {
    return row + 1 < rows_.size() ? rows_[row + 1].first_cell : cells_.size();
  }
  CsvTable renamed_to(const std::vector<std::string>& names) const;

  std::string phrases_;
  std::string names_;
  std::string texts_;
  std::vector<RowData> rows_;
  std::vector<std::uint32_t> locale_ends_;
  std::vector<Cell> cells_;
  Index phrase_index_;
  Index locale_index_;
  // Texts handed out as strings, by cell.
  mutable std::unordered_map<std::uint32_t, std::string> strings_;
};

}  // namespace Brambleworks::Localization::Source
