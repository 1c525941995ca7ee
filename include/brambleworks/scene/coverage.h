#pragma once

// Translation coverage of a loaded scene: for each enabled locale, whether every phrase the
// scene's text localizers use has a text in that locale, only through a parent (a neutral parent
// or the default locale), or none; which phrases the sources hold that nothing uses; and the
// templates translators start from (a PO template, a CSV table).

#include <string>
#include <vector>

#include "brambleworks/core/plural_rules.h"

namespace skimlark {
class Scene;
}

namespace Brambleworks::Localization {

/// One phrase a localizer uses, with the objects that use it.
struct UsedPhrase {
  std::string phrase;                ///< the phrase key (phrase_key.h: with its context)
  std::vector<std::string> objects;  ///< object paths, in scene order
  bool counted = false;              ///< some localizer shows it for a count (plural texts)
  std::string default_text;          ///< the default locale's text, for translators; may be empty
};

/// Where one used phrase's text comes from in one locale.
struct PhraseCoverage {
  /// The locale's own text, a neutral parent's (or, for a pseudo-locale, the default locale's),
  /// or none: a player would see an error text.
  enum class Status { Translated, Parent, Missing };
  std::string phrase;               ///< the phrase key
  Status status = Status::Missing;  ///< where the text comes from
  std::string via;                  ///< for Parent: the locale whose text is used
};

/// The coverage of one enabled locale.
struct LocaleCoverage {
  std::string locale;   ///< its name
  bool pseudo = false;  ///< a pseudo-locale (en-XA, ar-XB), whose texts come from the default locale
  std::vector<PhraseCoverage> phrases;  ///< one per used phrase, in the order of `used`
  /// How many used phrases have each status.
  ///@{
  int translated = 0, parent = 0, missing = 0;
  ///@}
  /// The plural categories the locale uses for whole numbers.
  std::vector<PluralCategory> categories;
  /// Share of used phrases with a text of the locale's own, 0 to 100 (100 when none is used).
  double percent = 100.0;
};

/// The coverage of a scene.
struct CoverageReport {
  std::string default_locale;           ///< the service's default locale
  std::vector<UsedPhrase> used;         ///< in the order localizers are met in the scene
  std::vector<LocaleCoverage> locales;  ///< the service's enabled locales, in its order
  std::vector<std::string> unused;      ///< phrases sources hold that no localizer uses
  /// Whether a player would see an error text: some used phrase has no text in some enabled
  /// locale, not even through its neutral parents.
  bool any_missing() const;
};

/// The coverage of `scene` (loaded, its file sources imported). The scene must hold an enabled
/// LocalizationService; `error` says what is wrong otherwise and the report is empty.
CoverageReport BuildCoverage(const skimlark::Scene& scene, std::string& error);

/// The report for people: one line per locale, then the phrases not translated there.
std::string CoverageText(const CoverageReport& report);
/// The report as one JSON object.
std::string CoverageJson(const CoverageReport& report);
/// A PO template: a header, then per used phrase its references (the objects using it), the
/// default text as an extracted comment, its msgctxt when it has a context, msgid and an empty
/// msgstr (msgid_plural and msgstr[0], msgstr[1] for counted phrases).
std::string PoTemplate(const CoverageReport& report);
/// A CSV table to translate: the header row "phrase,<locale>,...", then one row per used phrase
/// (and per plural category the enabled locales use, for counted phrases) with empty cells.
std::string CsvTemplate(const CoverageReport& report);

}  // namespace Brambleworks::Localization
