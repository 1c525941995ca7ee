/*
 * Turns CSV text into a table of phrase, locale and text in two stages. CsvScanner cuts the text
 * into records of cells and notes problems with their line; parse_csv_translations takes the first
 * kept record as the header and files the later ones under their first cell. A broken record or
 * row is reported and left out while the others still go through. Only an unclosed quote or a text
 * without a usable record marks the result as failed.
 */
#include "localization/source/csv_parser.h"

#include <optional>

namespace Brambleworks::Localization::Source {

namespace {

// Walks the text once, keeping the physical line number for problems.
class CsvScanner {
 public:
  // A byte-order mark left in place would become part of the first cell and hide an opening quote
  // right after it. Both members are views, so the caller's text and file name must outlive the
  // scanner.
  CsvScanner(std::string_view text, std::string_view file) : text_(strip_utf8_bom(text)), file_(file) {}

  CsvRecords run() {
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
      // CRLF must go as one break: taken as two, it would count two lines and leave an empty
      // record between rows.
      if (peek() == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
      ++line_;
      return true;
    }
    return false;
  }

  void problem(int line, std::string reason) {
    out_.problems.push_back({std::string(file_), line, std::move(reason)});
  }

  // Skips the rest of a broken record up to and including the next line break.
  void skip_to_next_line() {
    while (!at_end() && !take_line_break()) ++pos_;
  }

  // Reads one quoted cell (at its opening quote); nullopt when it never closes.
  std::optional<std::string> read_quoted() {
    // For "a""b" the first pass adds a, the doubled quote adds one quote character, the second
    // pass adds b, and the lone quote after it ends the cell as a"b with pos_ just past it.
    std::string cell;
    ++pos_;
    while (!at_end()) {
      std::size_t quote = text_.find('"', pos_);
      // The chunk stops at the next quote or at the end of the text, so a CR in its last place has
      // no LF behind it and counts as a break of its own.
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
      // A record with a bad cell is still read to its end so that the next one starts at the right
      // place; the flag limits it to one report.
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
    // An empty line reads as one empty cell and is dropped without a problem, though line_ has
    // counted it; a line holding just a comma has two cells and is kept.
    bool blank = record.cells.size() == 1 && record.cells[0].empty();
    if (!bad && !blank) out_.records.push_back(std::move(record));
  }

  std::string_view text_;
  std::string_view file_;
  std::size_t pos_ = 0;
  int line_ = 1;
  CsvRecords out_;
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
  return CsvScanner(text, file).run();
}

TranslationParse parse_csv_translations(std::string_view text, std::string_view file) {
  CsvRecords read = read_csv_records(text, file);
  TranslationParse out;
  out.problems = std::move(read.problems);
  auto problem = [&](int line, std::string reason) {
    out.problems.push_back({std::string(file), line, std::move(reason)});
  };
  // Rows completed before the unclosed quote are still parsed below, so a failed result can hold
  // translations.
  out.failed = read.unclosed;
  if (read.records.empty()) {
    problem(1, "no header row: the first row names the phrase column, then one locale per column");
    out.failed = true;
    return out;
  }

  const CsvRecord& header = read.records.front();
  // Locale name per column; empty for the phrase column and for columns that are ignored.
  std::vector<std::string> locales(header.cells.size());
  for (std::size_t c = 1; c < header.cells.size(); ++c) {
    std::string name = trim(header.cells[c]);
    if (name.empty()) {
      problem(header.line, "column " + std::to_string(c + 1) + " has no locale name; its cells are ignored");
      continue;
    }
    // With the header key,en,fr,en the last name matches column 2, so column 4 is reported and its
    // name cleared: the first column keeps the locale. Ignored columns hold an empty name, which
    // can't match here.
    for (std::size_t earlier = 1; earlier < c; ++earlier)
      if (locales[earlier] == name) {
        problem(header.line, "column " + std::to_string(c + 1) + " repeats the locale '" + name +
                                 "' of column " + std::to_string(earlier + 1) + "; its cells are ignored");
        name.clear();
        break;
      }
    locales[c] = std::move(name);
  }

  OrderedTextMap<int> phrase_lines;
  for (std::size_t r = 1; r < read.records.size(); ++r) {
    const CsvRecord& row = read.records[r];
    if (row.cells.size() != header.cells.size()) {
      problem(row.line, "the row has " + std::to_string(row.cells.size()) + " cells but the header has " +
                            std::to_string(header.cells.size()) + "; the row is skipped");
      continue;
    }
    const std::string& phrase = row.cells[0];
    if (phrase.empty()) {
      problem(row.line, "the row has no phrase in its first cell; the row is skipped");
      continue;
    }
    if (const int* first = phrase_lines.find(phrase)) {
      problem(row.line, "the phrase '" + phrase + "' is already defined on line " + std::to_string(*first) +
                            "; the row is skipped");
      continue;
    }
    phrase_lines.set(phrase, row.line);
    // The phrase is entered before its texts are looked at, so a row whose other cells are all
    // empty still yields a phrase, one without texts.
    LocaleTexts& texts = out.translations[phrase];
    for (std::size_t c = 1; c < row.cells.size(); ++c)
      if (!locales[c].empty() && !row.cells[c].empty()) texts.set(locales[c], row.cells[c]);
  }
  return out;
}

}  // namespace Brambleworks::Localization::Source
