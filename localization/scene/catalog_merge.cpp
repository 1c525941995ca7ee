/*
 * Brings an existing translation catalog, PO or CSV, in line with a list of template phrases.
 * ReadTemplate builds that list; MergePo and MergeCsv parse the old catalog, write the phrases in
 * template order, then append translated leftovers as obsolete and drop untranslated ones. Old
 * translations whose default text or plural shape changed are kept but flagged fuzzy. Both merges
 * add to the caller's MergeSummary without resetting it, so one summary can total several
 * catalogs. Input the readers reject ends in a LoadError instead of a partial result.
 */
#include "brambleworks/scene/catalog_merge.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "brambleworks/core/csv_parser.h"
#include "brambleworks/core/locales_data.h"
#include "brambleworks/core/plural_rules.h"
#include "brambleworks/core/po_parser.h"
#include "brambleworks/scene/localization_service.h"
#include "engine/load_error.h"

namespace Brambleworks::Localization {

namespace {

// The PO reader passes in `what` the thing it expected at that line, such as "a msgid before
// msgstr".
[[noreturn]] void Fail(std::string_view file, int line, const std::string& what) {
  throw skimlark::LoadError(std::string(file) + ":" + std::to_string(line), "", what);
}

// ---- PO files ----

struct PoEntry {
  std::vector<std::string> translator;  // "# ..." lines as written
  std::vector<std::string> extracted;   // the text of "#." lines
  std::vector<std::string> references;  // the text of "#:" lines
  std::vector<std::string> flags;       // from "#," lines
  std::vector<std::string> previous;    // "#|" lines as written
  // Absent and empty differ: an empty context still puts the separator into the key.
  std::optional<std::string> context;
  // Once set, the entry has its msgid, and ReadPo takes the next comment as the start of another
  // entry.
  std::optional<std::string> id;
  std::optional<std::string> id_plural;
  std::vector<std::string> strs;  // msgstr, or msgstr[0], msgstr[1], ...
  bool obsolete = false;
  // Where the entry began, for error messages; 0 until a line sets it.
  int line = 0;

  // The form in which TemplatePhrase carries its key; MergePo splits it again at the separator for
  // new entries.
  std::string key() const {
    return context ? *context + Source::kPoContextSeparator + id.value_or("") : id.value_or("");
  }
  // The PO header is the entry with an empty msgid and no context.
  bool header() const { return !context && id && id->empty() && !obsolete; }
  // One filled form is enough: {"", "x"} counts as translated.
  bool translated() const {
    return std::any_of(strs.begin(), strs.end(), [](const std::string& s) { return !s.empty(); });
  }
  bool fuzzy() const { return std::find(flags.begin(), flags.end(), "fuzzy") != flags.end(); }
  // Joins the lines with line breaks, the reverse of Lines, so the result can be compared with a
  // phrase's default text.
  std::string extracted_text() const {
    std::string text;
    for (std::size_t i = 0; i < extracted.size(); ++i) text += (i ? "\n" : "") + extracted[i];
    return text;
  }
};

std::string_view Trim(std::string_view s) {
  std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // For "  ab " the first kept character is at 2 and the last at 3, so the length is 3 - 2 + 1 =
  // 2.
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// One C string literal (the whole of `s`, trimmed), unescaped.
std::string Unquote(std::string_view s, std::string_view file, int line) {
  std::string out;
  if (std::optional<std::string> error = Source::decode_po_literal(s, out))
    Fail(file, line, "a string in quotes (" + *error + ")");
  return out;
}

// Reads line by line into one pending entry. A blank line, a comment after a msgid, or a keyword
// that cannot belong to the pending entry closes it, so entries need no blank line between them.
std::vector<PoEntry> ReadPo(std::string_view text, std::string_view file) {
  std::vector<PoEntry> entries;
  PoEntry entry;
  // Points into the pending entry, so finish must reset it when that entry is moved away.
  std::string* last = nullptr;  // the string continuation lines extend
  bool seen_str = false;
  auto finish = [&] {
    // A block of comments alone is discarded, while a msgctxt that never gets its msgid is an
    // error.
    if (entry.id)
      entries.push_back(std::move(entry));
    else if (entry.context || !entry.strs.empty())
      Fail(file, entry.line, "a msgid in the entry");
    entry = PoEntry{};
    last = nullptr;
    seen_str = false;
  };
  // Skips a UTF-8 byte order mark, which would otherwise stick to the first keyword.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    // The last line may lack a line break; start then passes the end and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (Trim(line).empty()) {
      finish();
      continue;
    }
    bool obsolete = false;
    // With the marker removed, an obsolete line goes through the same keyword and string handling
    // as a live one.
    if (line.starts_with("#~")) {
      line.remove_prefix(2);
      if (line.starts_with('|')) {
        if (entry.id) finish();
        // Only "#~" was cut off, so putting it back restores the line as written.
        entry.previous.push_back("#~" + std::string(line));
        continue;
      }
      line = Trim(line);
      obsolete = true;
    } else if (line.starts_with('#')) {
      // Comments stand before their msgid, so one that follows a msgid belongs to the next entry.
      if (entry.id) finish();
      if (!entry.line) entry.line = number;
      std::string_view rest = line.substr(1);
      // For "#: a.c:3" the kind is ':' and the body "a.c:3". A plain "# note" has kind ' ' and is
      // stored whole below.
      char kind = rest.empty() ? ' ' : rest.front();
      std::string body(Trim(rest.substr(kind == ' ' ? 0 : 1)));
      if (kind == '.') {
        entry.extracted.push_back(body);
      } else if (kind == ':') {
        entry.references.push_back(body);
      } else if (kind == ',') {
        // "fuzzy, c-format" gives two flags; empty pieces are skipped. Without a further comma the
        // length is huge, and substr cuts it to the rest of the body.
        for (std::size_t from = 0; from <= body.size();) {
          std::size_t comma = body.find(',', from);
          std::string_view flag = Trim(std::string_view(body).substr(from, comma - from));
          if (!flag.empty()) entry.flags.emplace_back(flag);
          if (comma == std::string::npos) break;
          from = comma + 1;
        }
      } else if (kind == '|') {
        entry.previous.emplace_back(line);
      } else {
        entry.translator.emplace_back(line);
      }
      continue;
    }
    if (line.starts_with('"')) {
      // After a blank line or at the start of the file there is no string to continue.
      if (!last) Fail(file, number, "a keyword before this string");
      *last += Unquote(line, file, number);
      continue;
    }
    std::size_t space = line.find_first_of(" \t");
    std::string_view keyword = line.substr(0, space);
    std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space);
    if (keyword == "msgctxt" || keyword == "msgid") {
      // A msgid after a msgctxt joins it, but a second msgid, a msgctxt after either of them, or
      // any of the two after a msgstr opens a new entry.
      if (seen_str || (keyword == "msgctxt" && (entry.context || entry.id)) ||
          (keyword == "msgid" && entry.id))
        finish();
    }
    if (!entry.line) entry.line = number;
    // One obsolete keyword line makes the whole entry obsolete.
    if (obsolete) entry.obsolete = true;
    std::string s = Unquote(value, file, number);
    if (keyword == "msgctxt") {
      last = &entry.context.emplace(std::move(s));
    } else if (keyword == "msgid") {
      last = &entry.id.emplace(std::move(s));
    } else if (keyword == "msgid_plural") {
      if (!entry.id) Fail(file, number, "a msgid before msgid_plural");
      last = &entry.id_plural.emplace(std::move(s));
    } else if (keyword == "msgstr" || (keyword.starts_with("msgstr[") && keyword.ends_with(']'))) {
      if (!entry.id) Fail(file, number, "a msgid before msgstr");
      std::size_t index = 0;
      if (keyword != "msgstr") {
        // "msgstr[" has 7 characters and the bracket 1: "msgstr[12]" has 10, so 2 digits are taken
        // from position 7.
        std::string_view digits = keyword.substr(7, keyword.size() - 8);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos ||
            digits.size() > 3)
          Fail(file, number, "msgstr[N]");
        // At most three digits get here, so stoi cannot overflow.
        index = static_cast<std::size_t>(std::stoi(std::string(digits)));
      }
      // Each form must take the next free place, so gaps, repeats and a second plain msgstr all
      // fail.
      if (index != entry.strs.size()) Fail(file, number, "msgstr forms numbered 0, 1, ... in order");
      entry.strs.push_back(std::move(s));
      // Taken after push_back, which may move the strings already stored.
      last = &entry.strs.back();
      seen_str = true;
    } else {
      Fail(file, number, "msgctxt, msgid, msgid_plural, msgstr or a comment");
    }
  }
  // The last entry need not be followed by a blank line.
  finish();
  return entries;
}

// "keyword value": a text with line breaks inside is written one line per literal, as gettext
// writes it, so translators read it line by line.
void WriteKeyword(std::string& out, std::string_view prefix, std::string_view keyword,
                  std::string_view text) {
  // A text whose only line break is at its end stays on one line. "a\nb\n" becomes an empty
  // literal followed by "a\n" and "b\n", each keeping its line break.
  std::size_t newline = text.find('\n');
  if (newline == std::string_view::npos || newline + 1 == text.size()) {
    out += std::string(prefix) + std::string(keyword) + " " + Source::po_string_literal(text) + "\n";
    return;
  }
  out += std::string(prefix) + std::string(keyword) + " \"\"\n";
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    out += std::string(prefix) + Source::po_string_literal(text.substr(start, end - start)) + "\n";
    start = end;
  }
}

void WriteEntry(std::string& out, const PoEntry& e) {
  for (const std::string& line : e.translator) out += line + "\n";
  // Obsolete entries lose their extracted texts and references here, even when they were read with
  // them.
  if (!e.obsolete) {
    for (const std::string& line : e.extracted) out += "#. " + line + "\n";
    for (const std::string& line : e.references) out += "#: " + line + "\n";
  }
  if (!e.flags.empty()) {
    out += "#, ";
    for (std::size_t i = 0; i < e.flags.size(); ++i) out += (i ? ", " : "") + e.flags[i];
    out += "\n";
  }
  for (const std::string& line : e.previous) out += line + "\n";
  std::string_view prefix = e.obsolete ? "#~ " : "";
  if (e.context) WriteKeyword(out, prefix, "msgctxt", *e.context);
  WriteKeyword(out, prefix, "msgid", e.id.value_or(""));
  if (e.id_plural) {
    WriteKeyword(out, prefix, "msgid_plural", *e.id_plural);
    for (std::size_t i = 0; i < e.strs.size(); ++i)
      WriteKeyword(out, prefix, "msgstr[" + std::to_string(i) + "]", e.strs[i]);
  } else {
    // An entry without any msgstr still gets an empty one.
    WriteKeyword(out, prefix, "msgstr", e.strs.empty() ? std::string() : e.strs.front());
  }
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  // The bound includes text.size(), so a final line break yields a last empty line: "a\n" gives
  // "a" and "".
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    std::string line(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    // Keeps carriage returns out of the comment lines these become.
    std::replace(line.begin(), line.end(), '\r', ' ');
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// The number of plural forms the header's Plural-Forms gives; gettext's 2 without one.
std::size_t PluralCount(const PoEntry* header) {
  if (!header || header->strs.empty()) return 2;
  const std::string& h = header->strs.front();
  // The digits start 9 characters on, after "nplurals=".
  std::size_t at = h.find("nplurals=");
  if (at == std::string::npos) return 2;
  std::size_t n = 0;
  // Stopping once n reaches 100 keeps the result at 999 or less, however many digits follow; this
  // bounds the forms allocated per entry. A 0 or no digits falls back to 2.
  for (std::size_t i = at + 9; i < h.size() && h[i] >= '0' && h[i] <= '9' && n < 100; ++i)
    n = n * 10 + static_cast<std::size_t>(h[i] - '0');
  return n ? n : 2;
}

void AddFlag(PoEntry& e, const char* flag) {
  // Put in front of the other flags, and never twice.
  if (std::find(e.flags.begin(), e.flags.end(), flag) == e.flags.end()) e.flags.insert(e.flags.begin(), flag);
}

// ---- CSV tables ----

constexpr std::string_view kDefaultColumn = "#default";
// Holds "fuzzy", "obsolete" or whatever the old file had there; MergeCsv acts on those two values.
constexpr std::string_view kStatusColumn = "#status";

}  // namespace

// The file name's ending chooses the format: ".csv" is read as a table, anything else as PO.
std::vector<TemplatePhrase> ReadTemplate(std::string_view text, std::string_view file) {
  std::vector<TemplatePhrase> phrases;
  if (file.ends_with(".csv")) {
    Source::CsvRecords read = Source::read_csv_records(text, file);
    if (!read.problems.empty()) Fail(file, read.problems.front().line, read.problems.front().reason);
    if (read.records.empty()) Fail(file, 1, "a header row");
    const std::vector<std::string>& header = read.records.front().cells;
    auto column = std::find(header.begin(), header.end(), kDefaultColumn);
    // Without such a column this equals the header's width, so rows of that width give no default
    // text.
    std::size_t default_column = static_cast<std::size_t>(column - header.begin());
    std::map<std::string, std::size_t, std::less<>> index;
    for (std::size_t r = 1; r < read.records.size(); ++r) {
      const Source::CsvRecord& record = read.records[r];
      if (record.cells.empty() || record.cells[0].empty()) continue;
      // A plural row ("coins#few") belongs to its phrase.
      const LocalizationService::PluralKey key = LocalizationService::ParsePluralKey(record.cells[0]);
      const bool plural = key.category.has_value();
      const std::string_view phrase = plural ? key.phrase : std::string_view(record.cells[0]);
      // Maps a phrase to its place in the list, so "coins#one" and "coins#few" become one phrase
      // at the position of the first row.
      auto [it, added] = index.try_emplace(std::string(phrase), phrases.size());
      if (added) phrases.push_back(TemplatePhrase{std::string(phrase), plural, {}, {}});
      TemplatePhrase& p = phrases[it->second];
      // One plural row makes the phrase counted, and the first default text that is not empty is
      // kept.
      p.counted = p.counted || plural;
      if (default_column < record.cells.size() && p.default_text.empty())
        p.default_text = record.cells[default_column];
    }
    return phrases;
  }
  for (PoEntry& e : ReadPo(text, file)) {
    // In a PO template the extracted comments serve as the default text.
    if (e.header() || e.obsolete) continue;
    phrases.push_back(
        TemplatePhrase{e.key(), e.id_plural.has_value(), e.extracted_text(), std::move(e.references)});
  }
  return phrases;
}

std::string MergePo(const std::vector<TemplatePhrase>& phrases, std::string_view text, std::string_view file,
                    MergeSummary& summary) {
  std::vector<PoEntry> entries = ReadPo(text, file);
  // Points into `entries`, which must not grow or shrink while the header is in use.
  const PoEntry* header = nullptr;
  std::map<std::string, std::size_t> index;  // key -> entry; a live entry wins over an obsolete one
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].header()) {
      if (!header) header = &entries[i];
      continue;
    }
    auto [it, added] = index.try_emplace(entries[i].key(), i);
    // Among equals the first entry stays, so only a live one replaces an obsolete one.
    if (!added && entries[it->second].obsolete && !entries[i].obsolete) it->second = i;
  }
  std::size_t forms = PluralCount(header);

  std::string out;
  if (header) {
    WriteEntry(out, *header);
  } else {
    // A catalog without a header gets a minimal one that states its charset.
    out += "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  }
  std::vector<bool> used(entries.size(), false);
  for (const TemplatePhrase& p : phrases) {
    PoEntry e;
    auto it = index.find(p.key);
    if (it != index.end()) {
      used[it->second] = true;
      // A copy, so the old entries stay as read until the leftovers are handled.
      e = entries[it->second];
      // Judged only when both texts are known; otherwise a catalog without extracted comments
      // would turn fuzzy as a whole.
      bool changed_text =
          !p.default_text.empty() && !e.extracted.empty() && e.extracted_text() != p.default_text;
      bool changed_shape = e.id_plural.has_value() != p.counted;
      if (changed_shape) {
        std::string first = e.strs.empty() ? std::string() : e.strs.front();
        // The first translation survives a change of shape. With 3 forms, "Coin" becomes {"Coin",
        // "", ""}; in the other direction only form 0 is kept. The template has no separate plural
        // text, so the msgid serves as msgid_plural.
        e.strs.assign(p.counted ? forms : 1, std::string());
        e.strs.front() = first;
        if (p.counted)
          e.id_plural = e.id;
        else
          e.id_plural.reset();
      }
      // An untranslated entry has nothing to check again, and one that was fuzzy before is not
      // counted anew.
      if ((changed_text || changed_shape) && e.translated()) {
        if (!e.fuzzy()) ++summary.fuzzy;
        AddFlag(e, "fuzzy");
      }
      // Reads the old state, so it must come before obsolete is cleared.
      if (e.obsolete)
        ++summary.revived;
      else
        ++summary.kept;
      e.obsolete = false;
    } else {
      // Splits at the first separator, undoing PoEntry::key.
      std::size_t separator = p.key.find(Source::kPoContextSeparator);
      if (separator != std::string::npos) e.context = p.key.substr(0, separator);
      e.id = separator == std::string::npos ? p.key : p.key.substr(separator + 1);
      if (p.counted) e.id_plural = e.id;
      e.strs.assign(p.counted ? forms : 1, std::string());
      ++summary.added;
    }
    // When the template has neither, the old comments stay. With references alone, the old
    // extracted text is emptied.
    if (!p.default_text.empty() || !p.references.empty()) {
      e.extracted = Lines(p.default_text);
      e.references = p.references;
    }
    out += "\n";
    WriteEntry(out, e);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    PoEntry& e = entries[i];
    // Headers are skipped because the first was written at the top; further ones are dropped.
    if (used[i] || e.header()) continue;
    if (!e.translated()) {
      ++summary.dropped;
      continue;
    }
    // Counts only entries that become obsolete in this merge.
    if (!e.obsolete) ++summary.obsolete;
    e.obsolete = true;
    out += "\n";
    WriteEntry(out, e);
  }
  return out;
}

std::string MergeCsv(const std::vector<TemplatePhrase>& phrases, std::string_view text, std::string_view file,
                     MergeSummary& summary) {
  Source::CsvRecords read = Source::read_csv_records(text, file);
  if (!read.problems.empty()) Fail(file, read.problems.front().line, read.problems.front().reason);
  // An empty file is treated as a table with just the key column.
  std::vector<std::string> header =
      read.records.empty() ? std::vector<std::string>{"phrase"} : read.records.front().cells;
  if (header.empty()) header.push_back("phrase");
  // The locale columns as they stand, then the two bookkeeping columns, status last.
  std::vector<std::size_t> locale_columns;
  // An index equal to the header's size means the column is absent.
  std::size_t old_default = header.size(), old_status = header.size();
  // Column 0 holds the key whatever its name. Other columns that start with '#' are collected
  // nowhere, so the output omits them.
  for (std::size_t c = 1; c < header.size(); ++c) {
    if (header[c] == kDefaultColumn)
      old_default = c;
    else if (header[c] == kStatusColumn)
      old_status = c;
    else if (!header[c].starts_with('#'))
      locale_columns.push_back(c);
  }
  bool with_default = old_default < header.size() ||
                      std::any_of(phrases.begin(), phrases.end(),
                                  [](const TemplatePhrase& p) { return !p.default_text.empty(); });

  struct Row {
    std::string key;
    // Runs parallel to locale_columns: texts[i] belongs to column locale_columns[i].
    std::vector<std::string> texts;  // one per locale column
    std::string default_text, status;
  };
  std::vector<Row> rows;
  std::map<std::string, std::size_t, std::less<>> index;
  for (std::size_t r = 1; r < read.records.size(); ++r) {
    const Source::CsvRecord& record = read.records[r];
    // The cells below are read by header position, so a shorter row would be read past its end.
    if (record.cells.size() != header.size())
      Fail(file, record.line,
           std::to_string(header.size()) + " cells as in the header, not " +
               std::to_string(record.cells.size()));
    // Rows without a key are skipped, and of several rows with one key the first wins.
    if (record.cells[0].empty() || index.contains(record.cells[0])) continue;
    Row row{record.cells[0], {}, {}, {}};
    for (std::size_t c : locale_columns) row.texts.push_back(record.cells[c]);
    if (old_default < header.size()) row.default_text = record.cells[old_default];
    if (old_status < header.size()) row.status = record.cells[old_status];
    index.emplace(row.key, rows.size());
    rows.push_back(std::move(row));
  }

  // The plural categories the locale columns use, for the rows of counted phrases.
  std::set<PluralCategory> categories;
  for (std::size_t c : locale_columns)
    for (const auto& [category, sample] :
         PluralRules::For(header[c], Database::LocalesData::database().get())->Categories())
      categories.insert(category);
  // With no locale column to ask, counted phrases still get a singular and a general row.
  if (categories.empty()) categories = {PluralCategory::One, PluralCategory::Other};

  auto translated = [](const Row& row) {
    return std::any_of(row.texts.begin(), row.texts.end(), [](const std::string& t) { return !t.empty(); });
  };
  std::vector<Row> out_rows;
  std::vector<bool> used(rows.size(), false);
  for (const TemplatePhrase& p : phrases) {
    std::vector<std::string> keys;
    if (!p.counted) {
      keys.push_back(p.key);
    } else {
      // Adds the categories the file already has for this phrase to those of its locales. With One
      // and Other wanted and a row "coins#few" present, three keys result, and the few row is not
      // made obsolete.
      std::set<PluralCategory> wanted = categories;
      for (const Row& row : rows) {
        const LocalizationService::PluralKey key = LocalizationService::ParsePluralKey(row.key);
        if (key.category && key.phrase == p.key) wanted.insert(*key.category);
      }
      for (PluralCategory c : wanted)
        keys.push_back(p.key + LocalizationService::kPluralSeparator + std::string(PluralCategoryName(c)));
    }
    for (const std::string& key : keys) {
      auto it = index.find(key);
      Row row;
      if (it == index.end()) {
        row = Row{key, std::vector<std::string>(locale_columns.size()), {}, {}};
        // The summary counts rows here, so a new counted phrase adds one per category.
        ++summary.added;
      } else {
        used[it->second] = true;
        row = rows[it->second];
        bool revived = row.status == "obsolete";
        // Cleared before the comparison, so a revived row can still become fuzzy below.
        if (revived) row.status.clear();
        bool changed =
            !p.default_text.empty() && !row.default_text.empty() && row.default_text != p.default_text;
        if (changed && translated(row) && row.status != "fuzzy") {
          row.status = "fuzzy";
          ++summary.fuzzy;
        }
        ++(revived ? summary.revived : summary.kept);
      }
      // Comes after the comparison, which needs the old text; an empty template text leaves the
      // old one in place.
      if (!p.default_text.empty()) row.default_text = p.default_text;
      out_rows.push_back(std::move(row));
    }
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (used[r]) continue;
    if (!translated(rows[r])) {
      ++summary.dropped;
      continue;
    }
    // Rows already marked in an earlier merge are not counted again.
    if (rows[r].status != "obsolete") ++summary.obsolete;
    rows[r].status = "obsolete";
    out_rows.push_back(std::move(rows[r]));
  }

  // The rows below must write their cells in this same order: key, locales, default text if
  // present, status.
  std::string out = CsvCell(header[0]);
  for (std::size_t c : locale_columns) out += "," + CsvCell(header[c]);
  if (with_default) out += "," + std::string(kDefaultColumn);
  out += "," + std::string(kStatusColumn) + "\n";
  for (const Row& row : out_rows) {
    out += CsvCell(row.key);
    for (const std::string& t : row.texts) out += "," + CsvCell(t);
    if (with_default) out += "," + CsvCell(row.default_text);
    out += "," + CsvCell(row.status) + "\n";
  }
  return out;
}

std::string MergeSummaryText(const MergeSummary& s) {
  std::string out = std::to_string(s.kept) + " kept, " + std::to_string(s.added) + " added, " +
                    std::to_string(s.fuzzy) + " fuzzy, " + std::to_string(s.obsolete) + " obsolete";
  // Revived and dropped are mentioned only when they are not zero.
  if (s.revived) out += ", " + std::to_string(s.revived) + " revived";
  if (s.dropped) out += ", " + std::to_string(s.dropped) + " dropped untranslated";
  return out;
}

std::string CsvCell(std::string_view text) {
  // Only a comma, a quote or a line break character calls for quoting. Quotes inside are doubled,
  // so a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace Brambleworks::Localization
