#pragma once

// What the localization service answers for every registered phrase in one locale, frozen, for
// look-ups and message formatting from any thread (a loading thread that builds texts while the
// main thread runs the scene). The service makes a new snapshot at its frame step after the locale
// or a text changed and swaps it in whole: a thread that holds one keeps a consistent set of texts
// in one locale however the main thread switches meanwhile.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "brambleworks/core/locale.h"
#include "brambleworks/core/message_format.h"
#include "brambleworks/core/plural_rules.h"
#include "brambleworks/core/translation_table.h"

namespace Brambleworks::Localization {

/// The service's answers for every registered phrase in one locale, frozen, for look-ups from
/// any thread (LocalizationService::Snapshot).
class PhraseSnapshot {
 public:
  /// One phrase's answers.
  struct Entry {
    std::optional<std::string> text;  ///< what GetPhraseTranslation gives: text, null or error text
    bool message = false;             ///< the text is an ICU message
    std::string pattern;              ///< the message to format (the default locale's in place of a bad one)
    std::string pattern_locale;       ///< the locale it is formatted in
    bool pseudo = false;              ///< the result is made into the pseudo-locale's form
    std::string error;                ///< a message that formats in no locale: the text shown
  };

  /// The locale whose texts these are.
  const std::string& locale() const { return locale_; }
  /// The text of `phrase`, null, or the error text the service's look-up gives, into `out`.
  ///@{
  void Translation(std::string_view phrase, std::optional<std::string>& out) const;
  std::optional<std::string> Translation(std::string_view phrase) const;
  ///@}
  /// As LocalizationService::GetPhraseMessage, with a formatter of the calling thread.
  ///@{
  void Message(std::string_view phrase, const MessageArgs& args, std::optional<std::string>& out) const;
  std::optional<std::string> Message(std::string_view phrase, const MessageArgs& args) const;
  ///@}
  /// The plural category of `n` in the snapshot's locale.
  PluralCategory Category(std::int64_t n) const { return rules_ ? rules_->Select(n) : PluralCategory::Other; }

  /// Filled by the service while it makes the snapshot: the locale, the pseudo-locale whose form
  /// texts are made into, the locale's plural rules, each phrase's answers, and the service's
  /// texts generation it was made at.
  ///@{
  std::string locale_;
  std::optional<Locale> pseudo_;
  std::shared_ptr<const PluralRules> rules_;
  std::unordered_map<std::string, Entry, Source::TextHash, std::equal_to<>> entries_;
  std::uint64_t generation_ = 0;
  ///@}
};

}  // namespace Brambleworks::Localization
