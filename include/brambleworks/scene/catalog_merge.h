#pragma once

// Bringing translators' files up to date with a changed template, as gettext's msgmerge does for
// PO files and in the same spirit for CSV tables: phrases new in the template are added without
// a text, phrases the template no longer has are kept as obsolete when they hold a translation
// (dropped when they hold none), and a phrase whose default text changed since it was translated
// is marked fuzzy, so translators see what to look at again. Translations are never lost.
//
// A template is a PO template (coverage --pot, extract) or a CSV table (coverage --csv). A PO
// entry keeps the default text it was translated from in its extracted comment ("#."); a CSV
// table keeps it in a "#default" column and marks rows in a last "#status" column ("fuzzy",
// "obsolete"). CSV sources ignore columns whose name starts with '#' and skip obsolete rows.

#include <string>
#include <string_view>
#include <vector>

namespace Brambleworks::Localization {

/// One phrase of a template.
struct TemplatePhrase {
  std::string key;                      ///< the phrase key: the msgid, or context, 0x04, msgid
  bool counted = false;                 ///< shown with a count: a plural entry, or plural rows
  std::string default_text;             ///< the default locale's text; empty when unknown
  std::vector<std::string> references;  ///< where it is used (objects, source lines)
};

/// What a merge did, for its summary line.
struct MergeSummary {
  /// How many entries the merge kept as they were, added, marked fuzzy, made obsolete, brought
  /// back from obsolete and dropped.
  ///@{
  int kept = 0, added = 0, fuzzy = 0, obsolete = 0, revived = 0, dropped = 0;
  ///@}
};

/// Reads a template: a PO template, or a CSV table when `file` ends in ".csv". Throws
/// skimlark::LoadError naming the file and line when it cannot be read.
std::vector<TemplatePhrase> ReadTemplate(std::string_view text, std::string_view file);

/// The PO file `text` merged with `phrases`; `file` names it in errors (skimlark::LoadError).
/// The header is kept; entries come in template order, then the obsolete ones.
std::string MergePo(const std::vector<TemplatePhrase>& phrases, std::string_view text, std::string_view file,
                    MergeSummary& summary);

/// The CSV table `text` merged with `phrases` (counted phrases get one row per plural category
/// its locale columns use); `file` names it in errors (skimlark::LoadError).
std::string MergeCsv(const std::vector<TemplatePhrase>& phrases, std::string_view text, std::string_view file,
                     MergeSummary& summary);

/// The summary as one line: "12 kept, 1 added, 2 fuzzy, 1 obsolete".
std::string MergeSummaryText(const MergeSummary& summary);

/// `text` as one cell of a CSV table: as it is, or in quotes with its quotes doubled when it
/// holds a comma, a quote or a line break.
std::string CsvCell(std::string_view text);

}  // namespace Brambleworks::Localization
