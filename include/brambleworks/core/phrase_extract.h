#pragma once

// Finding the phrases a C++ source uses: the literal first argument of each call of the
// service's look-ups (GetPhraseTranslation, GetPhraseTranslationView, GetPhrasePluralTranslation,
// GetPhraseMessage) and of MarkPhrase (mark_phrase.h), with the line it is on. Comments, other
// strings and calls whose phrase is not a literal are passed over; adjacent literals are joined
// as the compiler joins them.

#include <string>
#include <string_view>
#include <vector>

namespace Brambleworks::Localization {

/// One use of a phrase in a source.
struct PhraseUse {
  std::string phrase;    ///< the phrase key, as written in the call
  int line = 0;          ///< 1-based
  bool counted = false;  ///< looked up for a count (a plural look-up)
  /// Member by member.
  friend bool operator==(const PhraseUse&, const PhraseUse&) = default;
};

/// The phrase uses in the C++ text `source`, in source order.
std::vector<PhraseUse> ExtractPhrases(std::string_view source);

}  // namespace Brambleworks::Localization
