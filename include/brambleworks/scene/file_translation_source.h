#pragma once

// Translation sources that read their texts from a text asset. Derived classes parse the asset
// (ImportTranslations); this class loads it at the first frame, normalises locale keys to the
// database's names, and, while the game runs in the window, reloads it when the file changes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "brambleworks/core/csv_table.h"
#include "brambleworks/core/plural_forms.h"
#include "brambleworks/scene/base_translation_source.h"
#include "engine/schema.h"

namespace Brambleworks::Localization {
class LocaleDatabase;
}

namespace Brambleworks::Localization::Source {

/// A translation source that reads a text asset: a CSV table (CsvTranslationSource) or one
/// locale's PO file (PoTranslationSource); problems are logged with file, line and reason.
class FileTranslationSource : public BaseTranslationSource {
 public:
  /// Process-wide switch for reloading changed files; the windowed game turns it on. Headless
  /// runs, tests and edit mode leave files alone unless they turn it on themselves.
  static inline bool watch_files = false;
  /// Seconds of real time between two looks at a watched file's modification time.
  static constexpr double kWatchInterval = 1.0;

  /// The asset the texts are read from.
  const skimlark::TextAsset& textAsset() const { return _textAsset; }
  /// Replaces the asset and reloads: disconnect, import, normalise, connect.
  void textAsset(skimlark::TextAsset value);
  /// Reads the asset again: disconnect, import, normalise, connect.
  void Reload();

  /// Loads the asset. Until then the table is empty: a source registers its texts at its first
  /// frame, and localizers refresh when it does.
  void on_start() override;
  /// Polls the file while watching is on.
  void on_frame() override;

  skimlark::TextAsset _textAsset;
  /// Whether this source reloads its file when it changes (when watching is on).
  bool _reloadOnChange = true;

 protected:
  /// Fills `translations` from `_textAsset`. Returns false, leaving the table as it was, when
  /// the text cannot be read as a whole.
  virtual bool ImportTranslations() = 0;
  /// Moves each locale key that the service's database knows (by name or English name, any
  /// letter case) to the database's own spelling of the name ("french" and "FR" give "fr",
  /// "fr-fr" gives "fr-FR"). When two keys of a phrase give the same name, the later key's text
  /// wins. Without a registered service, nothing changes.
  virtual void NormalizeLocaleNames();
  /// The database's own spelling of the locale `key`, or `key` when it knows none.
  static std::string_view DatabaseName(const LocaleDatabase& database, std::string_view key);
  /// Logs each problem as a warning, then one line with the number of `unlisted` ones.
  void ReportProblems(const std::vector<ParseProblem>& problems, std::size_t unlisted);
  /// Whether an asset is set; logs a warning when not.
  bool HasAsset();
  /// Reports `problems`; unless the parse `failed`, makes `table` the source's texts. Returns
  /// whether it did.
  bool Adopt(TranslationTable table, const std::vector<ParseProblem>& problems, std::size_t unlisted,
             bool failed);
  /// Reports `problems` and whether the parse `failed`; returns whether its texts should be taken.
  bool Accept(const std::vector<ParseProblem>& problems, std::size_t unlisted, bool failed);
  /// The file name problems are reported under.
  std::string FileLabel() const;

 private:
  std::filesystem::path WatchedPath() const;
  void PollFile();
  void CannotReread(const std::string& reason);

  double _lastPoll = -1.0;
  std::optional<std::pair<std::int64_t, long>> _lastWrite;  // seconds and nanoseconds
  std::string _pollError;  // the last reason a look at the file failed, so it is said once
};

/// Texts from a CSV file: a header row "phrase,<locale>,<locale>,...", then one row per phrase.
/// The texts are kept in a compact table of their own (a wide file has a cell per locale and
/// phrase) rather than in the phrase table the other sources fill.
class CsvTranslationSource : public FileTranslationSource {
 public:
  static void describe(skimlark::SchemaBuilder<CsvTranslationSource>& s);

  /// The live table.
  const CsvTable& translations() const { return _table; }
  const std::string* GetTranslation(std::string_view phrase, std::string_view locale) const override;
  const std::string* GetTranslationHashed(std::string_view phrase, std::size_t phrase_hash,
                                          std::string_view locale) const override;
  void WalkTexts(
      const std::function<void(std::string_view phrase)>& on_phrase,
      const std::function<void(std::string_view locale, std::string_view text)>& on_text) const override;
  void on_reset() override;

 protected:
  bool ImportTranslations() override;
  void NormalizeLocaleNames() override;

 private:
  CsvTable _table;
};

/// Texts of one locale from a gettext PO file. The locale is `_locale` when set, else the file
/// header's Language.
class PoTranslationSource : public FileTranslationSource {
 public:
  std::string _locale;
  static void describe(skimlark::SchemaBuilder<PoTranslationSource>& s);

  /// msgstr[i] of a plural entry, i chosen by the catalogue's Plural-Forms for |n|; null when the
  /// phrase has no such form.
  const std::string* GetPluralTranslation(std::string_view phrase, std::string_view language,
                                          std::int64_t n) const override;

 protected:
  bool ImportTranslations() override;

 private:
  PluralForms _pluralForms;
  mutable std::string _formKey;  // "<phrase>[i]", reused so look-ups allocate nothing once warm
};

void register_file_translation_sources();

}  // namespace Brambleworks::Localization::Source
