/*
 * Loads translations from CSV and PO text assets and reloads them when the file changes on disk. A
 * load disconnects from the service, imports, normalises locale names and connects again, so the
 * names are settled before the service is connected. If parsing fails, the earlier texts stay. The
 * PO source keeps its texts in the base class's table; the CSV source has a table of its own and
 * therefore supplies its own look-ups, walk and normalising.
 */
#include "brambleworks/scene/file_translation_source.h"

#include <cstdio>
#include <exception>
#include <system_error>

#include "brambleworks/core/csv_parser.h"
#include "brambleworks/core/po_parser.h"
#include "brambleworks/scene/engine_host_services.h"
#include "brambleworks/scene/localization_service.h"
#include "engine/files.h"
#include "engine/platform.h"
#include "engine/scene.h"

namespace Brambleworks::Localization::Source {

void FileTranslationSource::textAsset(skimlark::TextAsset value) {
  DisconnectLocalization();
  _textAsset = std::move(value);
  // The old stamp belongs to the previous asset. Without one, the next poll records the new file's
  // stamp and does not reload.
  _lastWrite.reset();
  ImportTranslations();
  NormalizeLocaleNames();
  ConnectLocalization();
}

// Parses the text already in the asset and does not touch the disk, so PollFile has to store the
// new text before calling it.
void FileTranslationSource::Reload() {
  DisconnectLocalization();
  ImportTranslations();
  NormalizeLocaleNames();
  ConnectLocalization();
}

void FileTranslationSource::on_start() { Reload(); }

void FileTranslationSource::NormalizeLocaleNames() {
  const LocaleDatabase* database = LocalizationService::GetLocaleDatabase();
  if (!database) return;
  TranslationTable& table = EditTranslations();
  for (const std::string& phrase : table.keys()) {
    // The phrase comes from the table's own keys, so the result is used without a null test.
    LocaleTexts* texts = table.find(phrase);
    // Rebuilt in table order, so when two keys name the same locale ("French" and "fr") the
    // later one's text wins, whichever of them is already spelt as the database spells it.
    LocaleTexts normalised;
    for (const auto& [key, text] : *texts) normalised.set(DatabaseName(*database, key), text);
    *texts = std::move(normalised);
  }
}

std::string_view FileTranslationSource::DatabaseName(const LocaleDatabase& database, std::string_view key) {
  // A name the database doesn't know comes back as the caller's own view, so the key must outlive
  // the result.
  const Locale& record = database[key];
  return record.Name() ? std::string_view(*record.Name()) : key;
}

std::string FileTranslationSource::FileLabel() const {
  return _textAsset.name.empty() ? name() + " (inline text)" : _textAsset.name;
}

void FileTranslationSource::ReportProblems(const std::vector<ParseProblem>& problems, std::size_t unlisted) {
  // The message is passed as an argument, not as the pattern, so braces in it are not read as
  // placeholders.
  for (const ParseProblem& p : problems) LogWarn("{0}", p.to_string());
  if (unlisted > 0)
    LogWarn("{0}: {1} more problems like these were found and not logged", FileLabel(),
            std::to_string(unlisted));
}

std::filesystem::path FileTranslationSource::WatchedPath() const {
  if (!_textAsset.path.empty()) return _textAsset.path;
  return _textAsset.name;
}

void FileTranslationSource::on_frame() {
  if (!watch_files || !_reloadOnChange || scene().edit_mode() || !_textAsset.present ||
      _textAsset.name.empty())
    return;
  const EngineHostServices engine(&scene());
  const double now = ScenesHostServices(engine).Seconds();
  // A negative _lastPoll lets a look through at once; after that, looks are at least
  // kWatchInterval apart.
  if (_lastPoll >= 0.0 && now - _lastPoll < kWatchInterval) return;
  _lastPoll = now;
  PollFile();
}

void FileTranslationSource::PollFile() {
  // Read again the way the scene read it: beneath the folder it was loaded from (an asset made in
  // code: beneath the file's own folder), no link followed, nothing but a regular file.
  std::shared_ptr<const skimlark::AssetFolder> folder = _textAsset.folder;
  std::filesystem::path relative = _textAsset.name;
  skimlark::FileError error;
  if (!folder) {
    const std::filesystem::path path = WatchedPath();
    folder = skimlark::AssetFolder::open(path.parent_path(), error);
    relative = path.filename();
  }
  std::timespec written{};
  // When the folder could not be opened, error still holds that failure, so the tests below handle
  // both cases.
  if (folder) error = folder->modified(relative, written);
  if (error.kind == skimlark::FileError::Kind::absent) return;  // being replaced: look again later
  if (error) return CannotReread(error.reason);
  const std::pair<std::int64_t, long> stamp{written.tv_sec, written.tv_nsec};
  // The first look only sets the baseline; the text loaded with the scene is taken as current.
  if (!_lastWrite) {
    _lastWrite = stamp;
    return;
  }
  // Any difference counts, an older stamp included, as when an earlier copy of the file is put
  // back.
  if (stamp == *_lastWrite) return;
  std::string text;
  if (skimlark::FileError read = folder->read(relative, skimlark::kTextAssetCap, text, &written)) {
    if (read.kind != skimlark::FileError::Kind::absent) CannotReread(read.reason);
    return;
  }
  // Stored only after a successful read, so a failed one is tried again at the next look. It is
  // also stored before parsing, so a file that can't be parsed is left alone until it changes
  // again.
  _lastWrite = std::pair<std::int64_t, long>{written.tv_sec, written.tv_nsec};
  // Lets the same reason be logged again if reading fails later.
  _pollError.clear();
  _textAsset.text = std::move(text);
  LogLog("{0} changed on disk, reloading", FileLabel());
  Reload();
}

void FileTranslationSource::CannotReread(const std::string& reason) {
  // Said once for each new reason, not at every look.
  if (reason == _pollError) return;
  _pollError = reason;
  LogWarn("cannot reread {0} ({1}); keeping the texts already loaded", FileLabel(), reason);
}

bool FileTranslationSource::HasAsset() {
  if (_textAsset.present) return true;
  LogWarn("no text asset set; the source has no texts");
  return false;
}

bool FileTranslationSource::Accept(const std::vector<ParseProblem>& problems, std::size_t unlisted,
                                   bool failed) {
  // Problems are logged whether or not the texts are accepted; only the failed flag rejects them.
  ReportProblems(problems, unlisted);
  if (failed) {
    LogWarn("{0} could not be read; keeping the texts already loaded", FileLabel());
    return false;
  }
  return true;
}

bool FileTranslationSource::Adopt(TranslationTable table, const std::vector<ParseProblem>& problems,
                                  std::size_t unlisted, bool failed) {
  if (!Accept(problems, unlisted, failed)) return false;
  EditTranslations() = std::move(table);
  return true;
}

bool CsvTranslationSource::ImportTranslations() {
  if (!HasAsset()) return false;
  // The names go into the service's pool, which its registry of this source's pairs then shares.
  CsvParse parse = parse_csv_table(_textAsset.text, FileLabel(), LocalizationService::SharedLocaleNames());
  if (!Accept(parse.problems, parse.unlisted_problems, parse.failed)) return false;
  // Replaced only once the parse is accepted. Each change to _table is followed by TextsChanged,
  // here, in NormalizeLocaleNames and in on_reset; keep the pair together.
  _table = std::move(parse.table);
  TextsChanged();
  return true;
}

void CsvTranslationSource::NormalizeLocaleNames() {
  // Locales are the table's columns, so each name is looked up once, not once per cell.
  const LocaleDatabase* database = LocalizationService::GetLocaleDatabase();
  if (!database) return;
  _table.rename_locales([database](std::string_view key) { return DatabaseName(*database, key); });
  TextsChanged();
}

const std::string* CsvTranslationSource::GetTranslation(std::string_view phrase,
                                                        std::string_view locale) const {
  return _table.text(phrase, TextHash{}(phrase), locale);
}

// The hash must be what TextHash gives for this phrase, the same value GetTranslation passes.
const std::string* CsvTranslationSource::GetTranslationHashed(std::string_view phrase,
                                                              std::size_t phrase_hash,
                                                              std::string_view locale) const {
  return _table.text(phrase, phrase_hash, locale);
}

void CsvTranslationSource::WalkTexts(
    const std::function<void(std::string_view phrase)>& on_phrase,
    const std::function<void(std::string_view locale, std::string_view text)>& on_text) const {
  // Walked in place: registering with the service only queues the change, and only a reload,
  // never a walk's callback, replaces the table.
  _table.for_each(on_phrase, on_text);
}

void CsvTranslationSource::on_reset() {
  // Disconnects before the table is emptied, the same order a reload follows.
  DisconnectLocalization();
  _table = CsvTable();
  TextsChanged();
  FileTranslationSource::on_reset();
}

bool PoTranslationSource::ImportTranslations() {
  if (!HasAsset()) return false;
  PoParse parse = parse_po(_textAsset.text, FileLabel(), _locale);
  if (!Adopt(std::move(parse.translations), parse.problems, parse.unlisted_problems, parse.failed))
    return false;
  // Taken over only with an accepted table, so the rule that picks a form always belongs to the
  // texts it picks from.
  _pluralForms = std::move(parse.plural_forms);
  return true;
}

const std::string* PoTranslationSource::GetPluralTranslation(std::string_view phrase,
                                                             std::string_view language,
                                                             std::int64_t n) const {
  // The plural rule takes a magnitude, so -3 is looked up as 3. The subtraction is unsigned
  // because -n would overflow for the lowest std::int64_t.
  unsigned long magnitude = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  char digits[24];
  int length = std::snprintf(digits, sizeof digits, "%lu", _pluralForms.Index(magnitude));
  // Builds the key of a numbered form: "items" with index 2 gives "items[2]". The buffer is a
  // member reused between calls, so calls on one source must not overlap.
  _formKey.assign(phrase);
  _formKey += '[';
  _formKey.append(digits, static_cast<std::size_t>(length));
  _formKey += ']';
  return GetTranslation(_formKey, language);
}

void CsvTranslationSource::describe(skimlark::SchemaBuilder<CsvTranslationSource>& s) {
  s.field("_icuMessages", &CsvTranslationSource::_icuMessages);
  s.field("_textAsset", &CsvTranslationSource::_textAsset);
  s.field("_reloadOnChange", &CsvTranslationSource::_reloadOnChange);
}

void PoTranslationSource::describe(skimlark::SchemaBuilder<PoTranslationSource>& s) {
  s.field("_icuMessages", &PoTranslationSource::_icuMessages);
  s.field("_textAsset", &PoTranslationSource::_textAsset);
  s.field("_reloadOnChange", &PoTranslationSource::_reloadOnChange);
  // Handed to the PO parser as the locale; a CSV table names its locales in its columns.
  s.field("_locale", &PoTranslationSource::_locale);
}

void register_file_translation_sources() {
  skimlark::register_component<CsvTranslationSource>("CsvTranslationSource");
  skimlark::register_component<PoTranslationSource>("PoTranslationSource");
}

}  // namespace Brambleworks::Localization::Source
