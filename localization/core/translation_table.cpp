/*
 * Helpers for reading translation tables: they check and trim the raw UTF-8 text, quote cells for
 * messages, and collect problems as file, line and reason.
 */
#include "brambleworks/core/translation_table.h"

namespace Brambleworks::Localization::Source {

std::string ParseProblem::to_string() const { return file + ":" + std::to_string(line) + ": " + reason; }

// Once the list is full, further problems are only counted, so a badly broken table cannot make it
// grow without limit.
void add_problem(std::vector<ParseProblem>& listed, std::size_t& unlisted, ParseProblem problem) {
  if (listed.size() < kListedProblems)
    listed.push_back(std::move(problem));
  else
    ++unlisted;
}

std::string quoted_cell(std::string_view cell) {
  if (cell.size() <= kQuotedCellBytes) return "'" + std::string(cell) + "'";
  // Steps back over continuation bytes so that the cut falls before a whole character, never
  // inside one.
  std::size_t cut = kQuotedCellBytes;
  while (cut > 0 && (static_cast<unsigned char>(cell[cut]) & 0xC0) == 0x80) --cut;
  return "'" + std::string(cell.substr(0, cut)) + "...' (the cell is " + std::to_string(cell.size()) +
         " bytes long)";
}

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;   // overlong
      if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;   // overlong
      if (c == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    // A sequence needs its lead byte and `extra` more. With 0xE2 and only two bytes left, 2 <= 2
    // rejects it before p[2] is read.
    if (end - p <= extra) return false;
    // The narrowed range also proves that this is a continuation byte, so the loop below starts at
    // the third.
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i <= extra; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += extra + 1;
  }
  return true;
}

std::string_view strip_utf8_bom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

}  // namespace Brambleworks::Localization::Source
