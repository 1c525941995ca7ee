/*
 * Answers phrase lookups from the entries of a snapshot, either with the stored text or by
 * formatting a message pattern with arguments. The caller always receives some text: an unknown
 * phrase or a pattern with a stored error gives an error text, and arguments that do not fit give
 * the entry's plain text.
 */
#include "brambleworks/core/phrase_snapshot.h"

#include "brambleworks/core/pseudo_locale.h"

namespace Brambleworks::Localization {

void PhraseSnapshot::Translation(std::string_view phrase, std::optional<std::string>& out) const {
  if (phrase.empty()) {
    out = "Error: phrase is null or empty";
    return;
  }
  auto it = entries_.find(phrase);
  if (it == entries_.end()) {
    out.emplace("Error: phrase '").append(phrase).append("' not found.");
    return;
  }
  out = it->second.text;
}

std::optional<std::string> PhraseSnapshot::Translation(std::string_view phrase) const {
  std::optional<std::string> out;
  Translation(phrase, out);
  return out;
}

void PhraseSnapshot::Message(std::string_view phrase, const MessageArgs& args,
                             std::optional<std::string>& out) const {
  auto it = entries_.find(phrase);
  // Missing phrases and entries that are not messages take the plain path, so both methods answer
  // them alike.
  if (it == entries_.end() || !it->second.message) return Translation(phrase, out);
  const Entry& e = it->second;
  if (!e.error.empty()) {
    out = e.error;
    return;
  }
  // ICU's formatters are not shared between threads: each thread formats with its own.
  thread_local MessageFormatter formatter;
  // Kept between calls to reuse its memory, and separate from `out` because the pseudo text is
  // made from it.
  thread_local std::string formatted;
  std::string error;
  if (!formatter.Format(e.pattern_locale, e.pattern, args, formatted, error)) {
    // The arguments do not fit the message (it parsed when the snapshot was made).
    out = e.text;
    return;
  }
  // An `out` that already holds a string keeps it, so its memory is reused.
  if (!out) out.emplace();
  if (e.pseudo && pseudo_)
    MakePseudoText(*pseudo_, formatted, *out);
  else
    out->assign(formatted);
}

std::optional<std::string> PhraseSnapshot::Message(std::string_view phrase, const MessageArgs& args) const {
  std::optional<std::string> out;
  Message(phrase, args, out);
  return out;
}

}  // namespace Brambleworks::Localization
