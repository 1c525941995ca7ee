#pragma once

// Reading translation tables from CSV (RFC 4180): a header row whose first cell names the
// phrase column and whose other cells are locale names, then one row per phrase with one text
// per locale column. Cells may be quoted ("..."), with "" for a quote inside and with commas and
// line breaks (kept as written) inside; rows end with CRLF or LF; a UTF-8 byte-order mark is
// skipped. An empty cell means "not translated" and adds no text. A phrase followed by '#' and a
// plural category ("coins#one", "coins#few", "coins#other") holds that phrase's text for counts of
// that category (LocalizationService::GetPhrasePluralTranslation). A column named "context" gives
// each row's phrase a context (see phrase_key.h): rows of one phrase in different contexts are
// different phrases. Columns whose name starts with
// '#' hold translators' bookkeeping and no texts; a row whose "#status" cell is "obsolete" is
// skipped (locale-db merge keeps removed phrases so).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brambleworks/core/csv_table.h"
#include "brambleworks/core/phrase_key.h"
#include "brambleworks/core/translation_table.h"

namespace Brambleworks::Localization::Source {

/// The header cell that names the column of contexts.
inline constexpr std::string_view kContextColumn = "context";

/// One CSV record: the line it starts on (1-based) and its cells.
struct CsvRecord {
  int line = 0;                    ///< the line the record starts on, 1-based
  std::vector<std::string> cells;  ///< its cells, unquoted
};

/// The records of a CSV text and the records that had to be dropped.
struct CsvRecords {
  std::vector<CsvRecord> records;      ///< the records kept, in file order
  std::vector<ParseProblem> problems;  ///< the first kListedProblems
  std::size_t unlisted_problems = 0;   ///< problems found beyond those listed
  /// A quoted cell was still open at the end of the text (everything after its quote is lost).
  bool unclosed = false;
};

/// Splits `text` into records. Blank lines are skipped; a record with an unclosed quote, text
/// after a closing quote or a cell that is not UTF-8 is dropped with a problem naming `file`.
CsvRecords read_csv_records(std::string_view text, std::string_view file);

/// The texts of a CSV translation file and the problems found; bad rows are skipped, the rest
/// loads.
struct TranslationParse {
  TranslationTable translations;       ///< phrase key -> locale name -> text, in file order
  std::vector<ParseProblem> problems;  ///< the first kListedProblems
  std::size_t unlisted_problems = 0;   ///< problems found beyond those listed
  /// The text could not be read as a whole (no header row, or a quote left open to the end):
  /// a reload should keep the texts it already has.
  bool failed = false;
};

/// Reads a CSV translation file (see the top of this header).
TranslationParse parse_csv_translations(std::string_view text, std::string_view file);

/// The same in the compact form a CSV source keeps.
struct CsvParse {
  CsvTable table;                      ///< the texts, as a CSV source keeps them
  std::vector<ParseProblem> problems;  ///< the first kListedProblems
  std::size_t unlisted_problems = 0;   ///< problems found beyond those listed
  bool failed = false;                 ///< as TranslationParse::failed
};
/// Reads a CSV translation file into a CsvParse, its locale names into `names` (a pool of the
/// table's own when null).
CsvParse parse_csv_table(std::string_view text, std::string_view file,
                         std::shared_ptr<LocaleNames> names = nullptr);

}  // namespace Brambleworks::Localization::Source
