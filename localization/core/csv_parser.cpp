#include "brambleworks/core/csv_parser.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>

namespace Brambleworks::Localization::Source {

namespace {

// Walks the text once, keeping the physical line number for problems.
class CsvScanner {
 public:
  CsvScanner(std::string_view text, std::string_view file) : text_(strip_utf8_bom(text)), file_(file) {}

  // Hands each record to `on_record` as soon as it is read, so that a whole file's records
  // never exist at once; problems and `unclosed` collect in the result.
  template <class OnRecord>
  CsvRecords run(OnRecord&& on_record) {
    on_record_ = [&](CsvRecord&& record) { on_record(std::move(record)); };
    while (pos_ < text_.size()) read_record();
    return std::move(out_);
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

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

  // Reads one quoted cell (at its opening quote); nullopt when it never closes.
  std::optional<std::string> read_quoted() {
    std::string cell;
    ++pos_;
    while (!at_end()) {
      std::size_t quote = text_.find('"', pos_);
      std::string_view chunk =
          text_.substr(pos_, quote == std::string_view::npos ? std::string_view::npos : quote - pos_);
      // Count line breaks inside the cell: LF, and a CR not followed by LF.
      for (std::size_t i = 0; i < chunk.size(); ++i)
        if (chunk[i] == '\n' || (chunk[i] == '\r' && (i + 1 == chunk.size() || chunk[i + 1] != '\n')))
          ++line_;
      cell.append(chunk);
      if (quote == std::string_view::npos) break;
      pos_ = quote + 1;
      if (!at_end() && peek() == '"') {
        cell += '"';
        ++pos_;
        continue;
      }
      return cell;
    }
    pos_ = text_.size();
    return std::nullopt;
  }

  void read_record() {
    CsvRecord record;
    record.line = line_;
    bool bad = false;
    for (;;) {
      if (!at_end() && peek() == '"') {
        int opened = line_;
        auto cell = read_quoted();
        if (!cell) {
          problem(opened, "a quoted cell opened on this line is never closed (a closing \" is missing)");
          out_.unclosed = true;
          return;
        }
        record.cells.push_back(std::move(*cell));
        if (!at_end() && peek() != ',' && peek() != '\n' && peek() != '\r') {
          problem(line_, "text follows a closing quote in cell " + std::to_string(record.cells.size()) +
                             "; write a quote inside a quoted cell as \"\"");
          skip_to_next_line();
          return;
        }
      } else {
        std::size_t start = pos_;
        while (!at_end() && peek() != ',' && peek() != '\n' && peek() != '\r') ++pos_;
        record.cells.emplace_back(text_.substr(start, pos_ - start));
      }
      if (!bad && !is_valid_utf8(record.cells.back())) {
        problem(record.line, "cell " + std::to_string(record.cells.size()) +
                                 " is not valid UTF-8; save the file as UTF-8");
        bad = true;
      }
      if (!at_end() && peek() == ',') {
        ++pos_;
        continue;
      }
      take_line_break();
      break;
    }
    bool blank = record.cells.size() == 1 && record.cells[0].empty();
    if (!bad && !blank) on_record_(std::move(record));
  }

  std::string_view text_;
  std::string_view file_;
  std::size_t pos_ = 0;
  int line_ = 1;
  CsvRecords out_;
  std::function<void(CsvRecord&&)> on_record_;
};

std::string trim(std::string_view text) {
  const char* space = " \t";
  std::size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(space);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

CsvRecords read_csv_records(std::string_view text, std::string_view file) {
  std::vector<CsvRecord> records;
  CsvRecords out = CsvScanner(text, file).run([&](CsvRecord&& r) { records.push_back(std::move(r)); });
  out.records = std::move(records);
  return out;
}

CsvParse parse_csv_table(std::string_view text, std::string_view file) {
  CsvParse out;
  auto problem = [&](int line, std::string reason) {
    add_problem(out.problems, out.unlisted_problems, {std::string(file), line, std::move(reason)});
  };
  // The table's offsets are 32 bits; every byte it keeps comes from the text.
  if (text.size() > UINT32_MAX) {
    problem(1, "the file is larger than 4 GiB");
    out.failed = true;
    return out;
  }
  // Filled from the header row: the table's locale per column, none for the phrase column and
  // for columns that are ignored.
  constexpr std::uint32_t kIgnored = UINT32_MAX;
  bool have_header = false;
  std::vector<std::uint32_t> locales;
  std::size_t context_column = 0;  // none: the phrase column is never one
  std::vector<int> row_lines;
  std::size_t status_column = 0;  // the "#status" column, 0 for none

  auto on_header = [&](const CsvRecord& header) {
    have_header = true;
    locales.assign(header.cells.size(), kIgnored);
    std::vector<std::size_t> column_of;  // locale id -> its column
    for (std::size_t c = 1; c < header.cells.size(); ++c) {
      std::string name = trim(header.cells[c]);
      // Columns named with '#' are translators' bookkeeping (locale-db merge), not texts.
      if (name.starts_with('#')) {
        if (name == "#status") status_column = c;
        continue;
      }
      if (name == kContextColumn && !context_column) {
        context_column = c;
        continue;
      }
      if (name.empty()) {
        problem(header.line,
                "column " + std::to_string(c + 1) + " has no locale name; its cells are ignored");
        continue;
      }
      if (std::size_t first = out.table.locale_of(name); first != CsvTable::npos) {
        problem(header.line, "column " + std::to_string(c + 1) + " repeats the locale " + quoted_cell(name) +
                                 " of column " + std::to_string(column_of[first] + 1) +
                                 "; its cells are ignored");
        continue;
      }
      locales[c] = out.table.add_locale(name);
      column_of.push_back(c);
    }
  };
  auto on_row = [&](CsvRecord&& row) {
    if (row.cells.size() != locales.size()) {
      problem(row.line, "the row has " + std::to_string(row.cells.size()) + " cells but the header has " +
                            std::to_string(locales.size()) + "; the row is skipped");
      return;
    }
    // A row the template no longer has, kept for its translations only.
    if (status_column && trim(row.cells[status_column]) == "obsolete") return;
    const std::string phrase =
        context_column ? ContextKey(row.cells[context_column], row.cells[0]) : row.cells[0];
    if (row.cells[0].empty()) {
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
    for (std::size_t c = 1; c < row.cells.size(); ++c)
      if (locales[c] != kIgnored && !row.cells[c].empty()) out.table.add_text(locales[c], row.cells[c]);
  };
  CsvRecords read = CsvScanner(text, file).run([&](CsvRecord&& record) {
    if (have_header)
      on_row(std::move(record));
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
  out.failed = read.unclosed;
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
