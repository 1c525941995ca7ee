#pragma once

// Pseudo-locales: locales whose texts are made from the default locale's text of each phrase, so
// that layout faults show before translators deliver. "en-XA" accents every letter, pads the text
// to about 140% of its length and brackets it (cut-off and untranslated text stand out); "ar-XB"
// runs right to left with each line reversed and its brackets mirrored (mirroring faults stand
// out). They are not in any locale database; a scene enables them by listing them.

#include <string>
#include <string_view>

#include "brambleworks/core/locale.h"

namespace Brambleworks::Localization {

/// The record of "en-XA": specific, parent "en", left to right.
const Locale& AccentedPseudoLocale();
/// The record of "ar-XB": specific, parent "ar", right to left.
const Locale& BidiPseudoLocale();
/// The pseudo-locale named `name` (any letter case), or null.
const Locale* FindPseudoLocale(std::string_view name);

/// The en-XA form of `text`: "[Ĥéļļö ŵöŕļð one two]". Placeholders ("{0}") and markup tags
/// ("<b>") are kept as they are; an empty text stays empty.
std::string AccentedPseudoText(std::string_view text);
/// The ar-XB form of `text`: each line's characters in reverse order with (), [], {}, <> and «»
/// mirrored; placeholders and markup tags are kept whole and readable.
std::string BidiPseudoText(std::string_view text);
/// The text of `pseudo` (one of the two records) made from `text`, written into `out`.
void MakePseudoText(const Locale& pseudo, std::string_view text, std::string& out);

}  // namespace Brambleworks::Localization
