#pragma once

/// @file
/// Phrase keys with a context. A phrase may mean different things in different places ("open" a
/// file, an "open" shop): each meaning is a phrase of its own, keyed by its context, the byte
/// 0x04 and the phrase (gettext's convention, as PO files' msgctxt give it). The sources build
/// these keys from their files; look-ups take the context and the phrase apart.

#include <string>
#include <string_view>

namespace Brambleworks::Localization {

/// The separator between a context and its phrase in a key.
inline constexpr char kContextSeparator = '\x04';

/// The key of `phrase` in `context`: the phrase itself when the context is empty.
inline std::string ContextKey(std::string_view context, std::string_view phrase) {
  std::string key;
  if (!context.empty()) {
    key.reserve(context.size() + 1 + phrase.size());
    key.append(context).push_back(kContextSeparator);
  }
  return key.append(phrase);
}

/// A key's context (empty when it has none) and phrase.
struct KeyParts {
  std::string_view context;  ///< empty for a key without a context
  std::string_view phrase;   ///< the phrase itself
};

/// Takes `key` apart at its first separator.
inline KeyParts SplitKey(std::string_view key) {
  const std::size_t separator = key.find(kContextSeparator);
  if (separator == std::string_view::npos) return {{}, key};
  return {key.substr(0, separator), key.substr(separator + 1)};
}

/// The key as people read it: the phrase, then its context in brackets ("open [verb]").
inline std::string ReadableKey(std::string_view key) {
  const KeyParts parts = SplitKey(key);
  std::string out(parts.phrase);
  if (!parts.context.empty()) out.append(" [").append(parts.context).append("]");
  return out;
}

}  // namespace Brambleworks::Localization
