#include "brambleworks/core/csv_parser.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>

namespace Brambleworks::Localization::Source {

namespace {

// Where a record lies in the text: the line it starts on, the offset of its first cell, and how
// many cells it has.
struct RecordSpan {
  int line = 0;
  std::size_t begin = 0;
  std::size_t cells = 0;
  std::size_t bytes = 0;  // its cells' texts at most: their length in the text, quotes and all
};

// Walks the text once, keeping the physical line number for problems. A record is read twice:
// once to find where it ends and whether it is whole (a broken record is dropped before any of
// its cells is used), then cell by cell, as views of the text, so that a wide record's cells
// never exist as strings of their own.
class CsvScanner {
 public:
  CsvScanner(std::string_view text, std::string_view file) : text_(strip_utf8_bom(text)), file_(file) {}

  // Hands each whole record to `on_record` as soon as it is read; problems and `unclosed`
  // collect in the result.
  template <class OnRecord>
  CsvRecords run(OnRecord&& on_record) {
    while (pos_ < text_.size()) {
      RecordSpan span;
      if (read_record(span)) on_record(span);
    }
    return std::move(out_);
  }

  // Where the next cell of a record read whole starts, and room for a quoted cell's text.
  struct Cursor {
    std::size_t pos = 0;
    std::size_t left = 0;  // cells still to come
    std::string unquoted;
  };
  Cursor cursor(const RecordSpan& span) const { return {span.begin, span.cells, {}}; }
  // The next cell at `at`, unquoted (the view is valid until the cursor moves on); false after
  // the last.
  bool next_cell(Cursor& at, std::string_view& cell) const {
    if (at.left == 0) return false;
    --at.left;
    std::size_t pos = at.pos;
    if (pos < text_.size() && text_[pos] == '"') {
      const std::size_t open = ++pos;
      bool doubled = false;
      for (;;) {
        pos = text_.find('"', pos);
        if (pos + 1 < text_.size() && text_[pos + 1] == '"') {
          doubled = true;
          pos += 2;
          continue;
        }
        break;
      }
      cell = text_.substr(open, pos - open);
      ++pos;
      if (doubled) {
        at.unquoted.clear();
        for (std::size_t i = 0; i < cell.size(); ++i) {
          at.unquoted += cell[i];
          if (cell[i] == '"') ++i;
        }
        cell = at.unquoted;
      }
    } else {
      const std::size_t start = pos;
      pos = end_of_plain(pos);
      cell = text_.substr(start, pos - start);
    }
    at.pos = pos + 1;  // past the comma (or the line break after the last cell)
    return true;
  }

  // Calls f(index, cell) for each cell of a record read whole, in order, while f returns true;
  // a quoted cell is unquoted (the view is valid until the next cell).
  template <class F>
  void for_each_cell(const RecordSpan& span, F&& f) {
    cells_.pos = span.begin;
    cells_.left = span.cells;
    std::string_view cell;
    for (std::size_t c = 0; next_cell(cells_, cell); ++c)
      if (!f(c, cell)) return;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  // Where an unquoted cell starting at `pos` ends: at a comma, a line break or the end.
  std::size_t end_of_plain(std::size_t pos) const {
    while (pos < text_.size()) {
      const char c = text_[pos];
      if (c == ',' || c == '\n' || c == '\r') break;
      ++pos;
    }
    return pos;
  }

  // Consumes a line break at the current position (CRLF, LF or a lone CR); false if none.
  bool take_line_break() {
    if (at_end()) return false;
    if (peek() == '\n' || peek() == '\r') {
      if (peek() == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
      ++line_;
      return true;
    }
    return false;
  }

  void problem(int line, std::string reason) {
    add_problem(out_.problems, out_.unlisted_problems, {std::string(file_), line, std::move(reason)});
  }

  // Skips the rest of a broken record up to and including the next line break.
  void skip_to_next_line() {
    while (!at_end() && !take_line_break()) ++pos_;
  }

  // Passes one quoted cell (at its opening quote); false when it never closes. `valid` tells
  // whether its text is UTF-8 (a quote never sits inside a character, so each stretch between
  // quotes is checked on its own); `empty` whether it has no text.
  bool pass_quoted(bool& valid, bool& empty) {
    ++pos_;
    valid = true;
    empty = true;
    while (!at_end()) {
      std::size_t quote = text_.find('"', pos_);
      std::string_view chunk =
          text_.substr(pos_, quote == std::string_view::npos ? std::string_view::npos : quote - pos_);
      // Count line breaks inside the cell: LF, and a CR not followed by LF.
      for (std::size_t i = 0; i < chunk.size(); ++i)
        if (chunk[i] == '\n' || (chunk[i] == '\r' && (i + 1 == chunk.size() || chunk[i + 1] != '\n')))
          ++line_;
      if (valid && !is_valid_utf8(chunk)) valid = false;
      if (!chunk.empty()) empty = false;
      if (quote == std::string_view::npos) break;
      pos_ = quote + 1;
      if (!at_end() && peek() == '"') {
        empty = false;
        ++pos_;
        continue;
      }
      return true;
    }
    pos_ = text_.size();
    return false;
  }

  // Reads one record up to and including its line break; true when it is whole and not blank.
  bool read_record(RecordSpan& span) {
    span.line = line_;
    span.begin = pos_;
    span.cells = 0;
    span.bytes = 0;
    bool bad = false;
    bool last_empty = false;
    for (;;) {
      bool valid;
      const std::size_t cell_start = pos_;
      if (!at_end() && peek() == '"') {
        int opened = line_;
        if (!pass_quoted(valid, last_empty)) {
          problem(opened, "a quoted cell opened on this line is never closed (a closing \" is missing)");
          out_.unclosed = true;
          return false;
        }
        ++span.cells;
        if (!at_end() && peek() != ',' && peek() != '\n' && peek() != '\r') {
          problem(line_, "text follows a closing quote in cell " + std::to_string(span.cells) +
                             "; write a quote inside a quoted cell as \"\"");
          skip_to_next_line();
          return false;
        }
      } else {
        std::size_t start = pos_;
        pos_ = end_of_plain(pos_);
        ++span.cells;
        valid = is_valid_utf8(text_.substr(start, pos_ - start));
        last_empty = pos_ == start;
      }
      span.bytes += pos_ - cell_start;
      if (!bad && !valid) {
        problem(span.line,
                "cell " + std::to_string(span.cells) + " is not valid UTF-8; save the file as UTF-8");
        bad = true;
      }
      if (!at_end() && peek() == ',') {
        ++pos_;
        continue;
      }
      take_line_break();
      break;
    }
    bool blank = span.cells == 1 && last_empty;
    return !bad && !blank;
  }

  std::string_view text_;
  std::string_view file_;
  std::size_t pos_ = 0;
  int line_ = 1;
  CsvRecords out_;
  Cursor cells_;
};

std::string_view trim(std::string_view text) {
  const char* space = " \t";
  std::size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

// How far ahead of the header cell being read a wide header's names are looked for in the pool.
constexpr std::size_t kPrefetchAhead = 32;

}  // namespace

CsvRecords read_csv_records(std::string_view text, std::string_view file) {
  std::vector<CsvRecord> records;
  CsvScanner scanner(text, file);
  CsvRecords out = scanner.run([&](const RecordSpan& span) {
    CsvRecord& record = records.emplace_back();
    record.line = span.line;
    record.cells.reserve(span.cells);
    scanner.for_each_cell(span, [&](std::size_t, std::string_view cell) {
      record.cells.emplace_back(cell);
      return true;
    });
  });
  out.records = std::move(records);
  return out;
}

CsvParse parse_csv_table(std::string_view text, std::string_view file, std::shared_ptr<LocaleNames> names) {
  CsvParse out;
  out.table = CsvTable(std::move(names));
  auto problem = [&](int line, std::string reason) {
    add_problem(out.problems, out.unlisted_problems, {std::string(file), line, std::move(reason)});
  };
  // The table's offsets are 32 bits; every byte it keeps comes from the text.
  if (text.size() > UINT32_MAX) {
    problem(1, "the file is larger than 4 GiB");
    out.failed = true;
    return out;
  }
  // Filled from the header row: how many columns it has, and those after the phrase column whose
  // cells are no texts, in order. The others are the table's locales in column order (a wide
  // header's million columns need no entry each).
  bool have_header = false;
  bool too_wide = false;
  std::size_t columns = 0;
  std::vector<std::uint32_t> ignored;
  // The column of the table's locale `locale`: the one with `locale` texts columns and some
  // ignored ones before it.
  auto column_of = [&](std::size_t locale) {
    // ignored[j] - j does not fall: the first j whose column lies beyond is the count before.
    std::size_t low = 0, high = ignored.size();
    while (low < high) {
      const std::size_t mid = (low + high) / 2;
      if (ignored[mid] - mid > locale + 1)
        high = mid;
      else
        low = mid + 1;
    }
    return locale + 1 + low;
  };
  std::size_t context_column = 0;  // none: the phrase column is never one
  std::vector<int> row_lines;
  std::size_t status_column = 0;  // the "#status" column, 0 for none

  CsvScanner scanner(text, file);
  auto on_header = [&](const RecordSpan& header) {
    have_header = true;
    columns = header.cells;
    if (out.table.names()->size() + header.cells >= LocaleNames::kMaxNames) {
      problem(header.line, "the header has " + std::to_string(header.cells) +
                               " columns, more locales than a table can hold; the file is not read");
      too_wide = true;
      return;
    }
    out.table.reserve_locales(header.cells - 1);
    // A wide header's names are looked for in the pool some cells ahead of the one added, so
    // that each one's place in the pool is loaded while the names before it are added.
    auto ahead = scanner.cursor(header);
    std::string_view coming;
    for (std::size_t k = 0; k < kPrefetchAhead && scanner.next_cell(ahead, coming); ++k)
      out.table.prefetch_locale(LocaleNames::hash_of(trim(coming)));
    scanner.for_each_cell(header, [&](std::size_t c, std::string_view cell) {
      if (scanner.next_cell(ahead, coming)) out.table.prefetch_locale(LocaleNames::hash_of(trim(coming)));
      if (c == 0) return true;
      const auto ignore = [&] {
        ignored.push_back(static_cast<std::uint32_t>(c));
        return true;
      };
      const std::string_view name = trim(cell);
      // Columns named with '#' are translators' bookkeeping (locale-db merge), not texts.
      if (name.starts_with('#')) {
        if (name == "#status") status_column = c;
        return ignore();
      }
      if (name == kContextColumn && !context_column) {
        context_column = c;
        return ignore();
      }
      if (name.empty()) {
        problem(header.line,
                "column " + std::to_string(c + 1) + " has no locale name; its cells are ignored");
        return ignore();
      }
      const auto [locale, added] = out.table.add_locale(name);
      if (!added) {
        problem(header.line, "column " + std::to_string(c + 1) + " repeats the locale " + quoted_cell(name) +
                                 " of column " + std::to_string(column_of(locale) + 1) +
                                 "; its cells are ignored");
        return ignore();
      }
      return true;
    });
  };
  // The cells a row's phrase is made of: its first cell, and those of the context and status
  // columns (read before the row's texts are, since they decide whether it is kept).
  std::string first_cell, context_cell, status_cell;
  auto on_row = [&](const RecordSpan& row) {
    const std::size_t key_columns = std::max(context_column, status_column);
    if (row.cells != columns) {
      problem(row.line, "the row has " + std::to_string(row.cells) + " cells but the header has " +
                            std::to_string(columns) + "; the row is skipped");
      return;
    }
    scanner.for_each_cell(row, [&](std::size_t c, std::string_view cell) {
      if (c == 0) first_cell.assign(cell);
      if (c == context_column) context_cell.assign(cell);
      if (c == status_column) status_cell.assign(cell);
      return c < key_columns;
    });
    // A row the template no longer has, kept for its translations only.
    if (status_column && trim(status_cell) == "obsolete") return;
    const std::string phrase = context_column ? ContextKey(context_cell, first_cell) : first_cell;
    if (first_cell.empty()) {
      problem(row.line, "the row has no phrase in its first cell; the row is skipped");
      return;
    }
    if (std::size_t first = out.table.row_of(phrase); first != CsvTable::npos) {
      problem(row.line, "the phrase " + quoted_cell(ReadableKey(phrase)) + " is already defined on line " +
                            std::to_string(row_lines[first]) + "; the row is skipped");
      return;
    }
    out.table.add_row(phrase);
    row_lines.push_back(row.line);
    out.table.reserve_texts(row.bytes);
    std::size_t next_ignored = 0;
    std::uint32_t locale = 0;
    scanner.for_each_cell(row, [&](std::size_t c, std::string_view cell) {
      if (c == 0) return true;
      if (next_ignored < ignored.size() && ignored[next_ignored] == c) {
        ++next_ignored;
        return true;
      }
      if (!cell.empty()) out.table.add_text(locale, cell);
      ++locale;
      return true;
    });
  };
  CsvRecords read = scanner.run([&](const RecordSpan& record) {
    if (too_wide) return;
    if (have_header)
      on_row(record);
    else
      on_header(record);
  });
  out.table.finish();
  // The scanner's problems (records it dropped) come first, then those of the rows it kept.
  std::vector<ParseProblem> problems = std::move(read.problems);
  std::size_t unlisted = read.unlisted_problems + out.unlisted_problems;
  for (ParseProblem& p : out.problems) add_problem(problems, unlisted, std::move(p));
  out.problems = std::move(problems);
  out.unlisted_problems = unlisted;
  out.failed = read.unclosed || too_wide;
  if (!have_header) {
    add_problem(out.problems, out.unlisted_problems,
                {std::string(file), 1,
                 "no header row: the first row names the phrase column, then one locale per column"});
    out.failed = true;
  }
  return out;
}

TranslationParse parse_csv_translations(std::string_view text, std::string_view file) {
  CsvParse parse = parse_csv_table(text, file);
  TranslationParse out;
  LocaleTexts* texts = nullptr;
  parse.table.for_each(
      [&](std::string_view phrase) { texts = &out.translations[phrase]; },
      [&](std::string_view locale, std::string_view value) { texts->set(locale, std::string(value)); });
  // The table is read from now on: it keeps no room for rows that will never come.
  out.translations.shrink_to_fit();
  out.translations.for_each_value([](LocaleTexts& t) { t.shrink_to_fit(); });
  out.problems = std::move(parse.problems);
  out.unlisted_problems = parse.unlisted_problems;
  out.failed = parse.failed;
  return out;
}

}  // namespace Brambleworks::Localization::Source
