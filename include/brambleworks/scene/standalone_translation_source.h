#pragma once

// A translation source whose texts are edited in the scene and saved with it as an ordered list
// of phrases, each with an ordered list of (locale, text) pairs. Plural texts are phrases of their
// own, the phrase followed by '#' and the category ("coins#one", "coins#other").

#include <string>
#include <vector>

#include "brambleworks/scene/base_translation_source.h"
#include "engine/schema.h"

namespace Brambleworks::Localization::Source {

/// A translation source whose texts are saved in the scene (or added in code with
/// AddTranslation).
class StandaloneTranslationSource : public BaseTranslationSource {
 public:
  /// One saved (locale, text) pair.
  struct StringPair {
    std::string locale;       ///< the locale's name
    std::string translation;  ///< its text
    /// An empty pair.
    StringPair() = default;
    /// The text `v` of the locale `k`.
    StringPair(std::string k, std::string v) : locale(std::move(k)), translation(std::move(v)) {}
    /// Member by member.
    friend bool operator==(const StringPair&, const StringPair&) = default;
  };
  /// One saved phrase with its pairs, and its context when it has one (phrase_key.h): a phrase in
  /// two contexts is saved as two entries.
  struct TranslationData {
    std::string phrase;                    ///< the phrase, without its context
    std::vector<StringPair> translations;  ///< its texts by locale, in order
    std::string context;                   ///< its context, empty for none
    /// An empty entry.
    TranslationData() = default;
    /// The phrase `p` in the context `c` with the texts `ts`.
    TranslationData(std::string p, std::vector<StringPair> ts, std::string c = {})
        : phrase(std::move(p)), translations(std::move(ts)), context(std::move(c)) {}
    /// Member by member.
    friend bool operator==(const TranslationData&, const TranslationData&) = default;
  };

  /// Adds an empty locale table for `phrase`; false when present. Does not mark a change.
  bool AddPhrase(std::string_view phrase);
  /// Stores `value` for (phrase, lang), adding the phrase when missing; false when exactly that
  /// text is already stored. Marks a change.
  bool AddTranslation(std::string_view phrase, std::string_view lang, std::string_view value);
  /// Removes the entry for (phrase, lang) when it holds exactly `value` (the phrase stays);
  /// otherwise false. Marks a change.
  bool RemoveTranslation(std::string_view phrase, std::string_view lang, std::string_view value);

  /// Whether texts changed at run time since the service last heard of them.
  bool dataChanged() const { return _dataChanged; }

  void on_create() override;
  /// Re-registers changed texts with the service once per frame.
  void on_frame() override;
  void on_field_edited() override;
  /// Writes the table into `_translationList`.
  void on_before_save() override;
  /// Rebuilds the table from `_translationList`, renaming empty and repeated names.
  void on_after_load() override;

  static void describe(skimlark::SchemaBuilder<StandaloneTranslationSource>& s);

  std::vector<TranslationData> _translationList;

 private:
  bool _dataChanged = false;
  bool _listLoaded = false;  // on_after_load has built the table from the list
};

void register_standalone_translation_source();

}  // namespace Brambleworks::Localization::Source

namespace skimlark {
/// A saved pair in scene files: {"locale": ..., "translation": ...}.
template <>
struct RecordSchema<Brambleworks::Localization::Source::StandaloneTranslationSource::StringPair> {
  /// The record.
  using R = Brambleworks::Localization::Source::StandaloneTranslationSource::StringPair;
  static void describe(RecordBuilder<R>& b) {
    b.field("locale", &R::locale);
    b.field("translation", &R::translation);
  }
};
/// A saved entry in scene files: {"phrase": ..., "translations": [...], "context": ...}.
template <>
struct RecordSchema<Brambleworks::Localization::Source::StandaloneTranslationSource::TranslationData> {
  /// The record.
  using R = Brambleworks::Localization::Source::StandaloneTranslationSource::TranslationData;
  static void describe(RecordBuilder<R>& b) {
    b.field("phrase", &R::phrase);
    b.field("translations", &R::translations);
    b.field("context", &R::context);
  }
};
}  // namespace skimlark
