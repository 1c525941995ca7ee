#pragma once

// Reading gettext PO files: one file holds the texts of one locale. Entries are msgctxt (optional),
// msgid, msgstr, or msgid_plural with msgstr[0], msgstr[1], ...; each keyword is followed by one or
// more C string literals on consecutive lines, joined. Entries flagged "#, fuzzy", obsolete
// entries ("#~") and untranslated ones (empty msgstr) add no text. The header entry (msgid "")
// gives the file's Language.
//
// Phrase keys: the msgid; with a context, the context, the byte 0x04 and the msgid (gettext's own
// convention, so no msgid can collide with a context). A plural entry stores msgstr[0] under its
// key and every form n also under "<key>[n]"; the header's Plural-Forms says which form a count
// takes (a header that cannot be read is a problem of the file, and gettext's default, n != 1,
// applies).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brambleworks/core/csv_parser.h"
#include "brambleworks/core/phrase_key.h"
#include "brambleworks/core/plural_forms.h"

namespace Brambleworks::Localization::Source {

/// The separator between context and msgid in phrase keys.
inline constexpr char kPoContextSeparator = kContextSeparator;

/// The texts of a PO file and the problems found; bad entries are skipped, the rest loads.
struct PoParse {
  TranslationTable translations;       ///< phrase key -> the file's locale -> text
  std::vector<ParseProblem> problems;  ///< the first kListedProblems
  std::size_t unlisted_problems = 0;   ///< problems found beyond those listed
  /// The header's Language with "_" written as "-" ("pt_BR" gives "pt-BR"); empty when absent.
  std::string language;
  /// The header's Plural-Forms; gettext's default when absent or unreadable.
  PluralForms plural_forms;
  /// The texts have no locale, so nothing could be stored: a reload should keep earlier texts.
  bool failed = false;
};

/// Reads a PO file. Texts are stored under `locale`, or under the header's Language when
/// `locale` is empty; with neither, nothing is stored and a problem says so.
PoParse parse_po(std::string_view text, std::string_view file, std::string_view locale = {});

/// Appends to `out` the text of the one C string literal that makes up `s` (blanks around it
/// allowed), with C's escapes decoded; returns what is wrong with it instead when it is not one.
std::optional<std::string> decode_po_literal(std::string_view s, std::string& out);

/// `text` as a PO file's C string literal, quotes included: quote, backslash and the common
/// controls escaped by letter, other control characters as octal escapes.
std::string po_string_literal(std::string_view text);

}  // namespace Brambleworks::Localization::Source
