/*
 * Keeps which translation source supplies each phrase in each locale, holds the selected locale,
 * and answers text, plural and ICU message look-ups from the two. Sources register phrase and
 * locale pairs; a look-up walks a chain from the current locale up its parents, or through the
 * default locale's for a pseudo-locale, and stops at the first locale with a registered source.
 * Results are cached under a shared texts generation, which changes of sources or chain renew, so
 * a cached text counts while its generation matches. Changed pairs gather until on_frame delivers
 * them to listeners, then refreshes the snapshot other threads read. The static functions go
 * through the registered instance, and Init must have run before the registry is used.
 */
#include "brambleworks/scene/localization_service.h"

#include "brambleworks/scene/engine_host_services.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <exception>
#include <unordered_set>

#include "brambleworks/core/languages_data.h"
#include "brambleworks/core/locales_data.h"
#include "brambleworks/core/pseudo_locale.h"
#include "brambleworks/scene/locale_field.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/settings_store.h"

namespace Brambleworks::Localization {

namespace {

// WriteLocaleToPrefs stores under this key and LoadLocaleFromPrefs reads it back, so with another
// key an already saved choice is no longer found.
constexpr std::string_view kCurrentLocaleKey = "brambleworks.localization.currentlocale";
// The walk follows validated, loop-free parent chains; the bound only guards a database that was
// built without validation.
constexpr std::size_t kMaxLookupSteps = 32;

// Hooked into Locale by Init. It looks up the ready service on each call and keeps no pointer to
// an instance, so the hook stays usable when one service replaces another; without a ready service
// the answer is null.
const LocaleDatabase* RegisteredDatabase() {
  if (!LocalizationService::IsReady()) return nullptr;
  return LocalizationService::GetLocaleDatabase();
}

}  // namespace

// ---- the registry's sources of a phrase ----

std::uint32_t LocalizationService::LocaleSources::find(LocaleNames::Id locale) const {
  // The pairs live in one of three layouts: few_ is a short list to scan, range_ a paged array
  // indexed by id, spread_ a hash map for scattered ids.
  if (!range_.empty()) {
    const std::size_t at = At(locale);
    // Slots hold the source index plus 1, so that 0 can mean no source. For an empty slot the
    // subtraction wraps to the largest uint32, which therefore has to be the value of kNone.
    return at < RangeSize() ? Slot(at) - 1 : kNone;
  }
  if (spread_) {
    auto it = spread_->find(locale);
    return it == spread_->end() ? kNone : it->second;
  }
  for (const auto& [id, source] : few_)
    if (id == locale) return source;
  return kNone;
}

// Moves the pairs of whichever layout is in use into the hash map. Nothing changes back from it
// later. The range has to be emptied, because find looks at range_ before spread_.
void LocalizationService::LocaleSources::Spread() {
  spread_ = std::make_unique<std::unordered_map<LocaleNames::Id, std::uint32_t>>();
  for (const auto& [id, source] : few_) spread_->emplace(id, source);
  // base_ is signed because pages added in front may start below id 0; the sum with the slot
  // number is taken in 64 bits before it becomes an id again. The stored value loses its plus 1
  // here, since the map holds plain indexes.
  for (std::size_t i = 0; i < RangeSize(); ++i)
    if (Slot(i))
      spread_->emplace(static_cast<LocaleNames::Id>(base_ + static_cast<std::int64_t>(i)), Slot(i) - 1);
  few_ = {};
  range_ = std::vector<std::unique_ptr<std::uint32_t[]>>();
}

namespace {
// make_unique for an array sets the entries to zero, which is what marks every slot of a new page
// as empty.
std::unique_ptr<std::uint32_t[]> EmptyPage(std::size_t entries) {
  return std::make_unique<std::uint32_t[]>(entries);
}
}  // namespace

// Adds or replaces the source of a locale, changing the layout when the present one no longer
// suits the ids. A replaced pair leaves the count as it is.
void LocalizationService::LocaleSources::set(LocaleNames::Id locale, std::uint32_t source) {
  if (spread_) {
    (*spread_)[locale] = source;
    return;
  }
  if (range_.empty()) {
    for (auto& [id, held] : few_)
      if (id == locale) {
        held = source;
        return;
      }
    // The new pair joins the list before the limit is tested, so whichever layout follows takes it
    // over with the others and nothing is left to add afterwards.
    few_.emplace_back(locale, source);
    if (few_.size() <= kFew) return;
    // Too many to scan: a flat array when the ids lie close together.
    auto [low, high] = std::minmax_element(few_.begin(), few_.end());
    // The number of ids from lowest to highest, both included: ids 10 and 14 give 5. Ids are
    // unique in the list, so comparing the pairs orders them by id.
    const std::size_t span = static_cast<std::size_t>(high->first) - low->first + 1;
    if (!Close(span, few_.size())) return Spread();
    base_ = low->first;
    low_ = low->first;
    high_ = high->first;
    // Rounded up to whole pages: a span one larger than kPage takes two. The first slot stands for
    // the lowest id, which base_ has just been set to.
    for (std::size_t pages = (span + kPage - 1) / kPage; range_.size() < pages;)
      range_.push_back(EmptyPage(kPage));
    for (const auto& [id, held] : few_) Slot(At(id)) = held + 1;
    count_ = few_.size();
    few_ = {};
    return;
  }
  std::size_t at = At(locale);
  // low_ and high_ bound the ids that were set, not the slots available, so closeness is judged by
  // the ids themselves. With 10 to 20 held, id 25 makes the span 25 - 10 + 1 = 16, weighed against
  // count_ + 1 pairs.
  if (locale < low_ || locale > high_) {
    const std::size_t span = static_cast<std::size_t>(std::max(locale, high_)) - std::min(locale, low_) + 1;
    if (!Close(span, count_ + 1)) {
      Spread();
      // One level deep: spread_ exists now, so the call ends in its first branch.
      return set(locale, source);
    }
    low_ = std::min(locale, low_);
    high_ = std::max(locale, high_);
  }
  // At gives SIZE_MAX for an id below base_, a value that also fails the range tests in find and
  // erase.
  if (at == SIZE_MAX) {
    // Below: whole pages in front, as many as there are at least, so that falling ids move the
    // page list a few times only.
    const std::size_t need = static_cast<std::size_t>(base_ - static_cast<std::int64_t>(locale));
    // If three pages are held and the id needs one more in front, three are added, so the room
    // doubles rather than growing page by page.
    const std::size_t pages = std::max((need + kPage - 1) / kPage, range_.size());
    std::vector<std::unique_ptr<std::uint32_t[]>> front;
    for (std::size_t i = 0; i < pages; ++i) front.push_back(EmptyPage(kPage));
    range_.insert(range_.begin(), std::make_move_iterator(front.begin()),
                  std::make_move_iterator(front.end()));
    // Lowering base_ by exactly the slots put in front keeps the ids already held on their old
    // entries. The position of the new id was worked out from the old base and has to be computed
    // again.
    base_ -= static_cast<std::int64_t>(pages * kPage);
    at = At(locale);
  } else if (at >= RangeSize()) {
    while (RangeSize() <= at) range_.push_back(EmptyPage(kPage));
  }
  // The count rises when an empty slot is filled, not when a source is replaced, since Close
  // compares it with the span.
  std::uint32_t& held = Slot(at);
  if (!held) ++count_;
  held = source + 1;
}

// Forgets the locale's source; an id that is not held is ignored. The layout does not shrink:
// pages, low_ and high_ stay as they were.
void LocalizationService::LocaleSources::erase(LocaleNames::Id locale) {
  if (spread_) {
    spread_->erase(locale);
  } else if (!range_.empty()) {
    const std::size_t at = At(locale);
    if (at < RangeSize() && Slot(at)) {
      Slot(at) = 0;
      --count_;
    }
  } else {
    for (std::size_t i = 0; i < few_.size(); ++i)
      if (few_[i].first == locale) {
        // The last pair takes the freed place, which is cheap and harmless because no code here
        // relies on the order of few_.
        few_[i] = few_.back();
        few_.pop_back();
        return;
      }
  }
}

// Turns a locale name into its pool id. With add false an unknown name is not put into the pool
// and the answer is npos, so a removal or query cannot make the pool grow.
LocaleNames::Id LocalizationService::LocaleId(std::string_view locale, bool add) {
  // A source registers its locales in the order its table holds them, which for a CSV source
  // sharing the pool is the order of their ids: the next id is tried before the name is hashed.
  const LocaleNames::Id next = _lastLocale + 1;
  if (next < _localeNames->size() && _localeNames->name(next) == locale) return _lastLocale = next;
  const LocaleNames::Id id = add ? _localeNames->intern(locale) : _localeNames->find(locale);
  // A failed search leaves the last id alone, so the guess for the next name still starts from a
  // real position.
  if (id != LocaleNames::npos) _lastLocale = id;
  return id;
}

// Gives each source pointer one small index, which the phrase entries store in place of the
// pointer. Indexes are handed out in order and stay until Clear, even after the source's last pair
// is removed, so an entry's index keeps pointing at the right place in _sources.
std::uint32_t LocalizationService::SourceIndex(ITranslationSource* source) {
  // A source registers its pairs one after the other.
  if (!_sources.empty() && _sources.back() == source) return static_cast<std::uint32_t>(_sources.size() - 1);
  // The index offered is the present length of _sources; it matches the position of the source
  // only because the push_back follows at once for an added one.
  auto [it, added] = _sourceIndex.try_emplace(source, static_cast<std::uint32_t>(_sources.size()));
  if (added) _sources.push_back(source);
  return it->second;
}

// ---- changed pairs ----

bool LocalizationService::ChangedPairs::Marked::insert(LocaleNames::Id locale) {
  // Marks a locale and tells whether it was unmarked before. A short list comes first; beyond kFew
  // ids it becomes a bitmap starting at base_, or a hash set when the ids lie too far apart for
  // one.
  if (spread_) return spread_->insert(locale).second;
  if (bits_.empty()) {
    if (std::find(few_.begin(), few_.end(), locale) != few_.end()) return false;
    few_.push_back(locale);
    if (few_.size() <= kFew) return true;
    auto [low, high] = std::minmax_element(few_.begin(), few_.end());
    const std::size_t span = static_cast<std::size_t>(*high) - *low + 1;
    // A bitmap is accepted up to 64 bits per id plus 4096 bits of allowance. With 10 ids that is a
    // span of 4736; a wider one goes to the hash set, so a few distant ids cannot claim a large
    // bitmap.
    if (span > 64 * few_.size() + 4096) {
      spread_ = std::make_unique<std::unordered_set<LocaleNames::Id>>(few_.begin(), few_.end());
    } else {
      base_ = *low;
      // Rounded up to whole words: a span of 65 takes two. An id 70 above base_ lands in word 1,
      // bit 6.
      bits_.assign((span + 63) / 64, 0);
      for (LocaleNames::Id id : few_) bits_[(id - base_) / 64] |= std::uint64_t{1} << ((id - base_) % 64);
      count_ = few_.size();
    }
    few_ = {};
    return true;
  }
  // The id lies outside the bits held. The new span is tested before anything grows, counting the
  // id about to be added, by the same rule as when the list was converted.
  if (locale < base_ || static_cast<std::size_t>(locale) - base_ >= bits_.size() * 64) {
    const std::size_t low = std::min(locale, base_);
    const std::size_t high = std::max<std::size_t>(locale, base_ + bits_.size() * 64 - 1);
    if (high - low + 1 > 64 * (count_ + 1) + 4096) {
      spread_ = std::make_unique<std::unordered_set<LocaleNames::Id>>();
      for (std::size_t i = 0; i < bits_.size() * 64; ++i)
        if (bits_[i / 64] >> (i % 64) & 1) spread_->insert(static_cast<LocaleNames::Id>(base_ + i));
      bits_ = {};
      return spread_->insert(locale).second;
    }
    if (locale < base_) {
      // Room below as large as the bits already there, so that falling ids move them a few
      // times only.
      const std::size_t room = std::min<std::size_t>(locale, bits_.size() * 64);
      Rebase(static_cast<LocaleNames::Id>(locale - room), high);
    } else {
      // Growing upwards leaves base_ and so the position of every bit alone; the new words are
      // zero, meaning unmarked.
      bits_.resize((static_cast<std::size_t>(locale) - base_) / 64 + 1, 0);  // growth is geometric
    }
  }
  const std::size_t at = locale - base_;
  std::uint64_t& word = bits_[at / 64];
  const std::uint64_t bit = std::uint64_t{1} << (at % 64);
  if (word & bit) return false;
  word |= bit;
  ++count_;
  return true;
}

// Copies the marks into a new bitmap that covers low to high, both included. The caller must pass
// a low no higher than base_ and a high that reaches the last old bit, or the new positions would
// fall outside the vector.
void LocalizationService::ChangedPairs::Marked::Rebase(LocaleNames::Id low, std::size_t high) {
  std::vector<std::uint64_t> bits((high - low) / 64 + 1, 0);
  // Clearing the lowest set bit each round makes the inner loop run once per marked id, not once
  // per bit. It also ends at zero, so countr_zero sees a word with a bit set.
  for (std::size_t w = 0; w < bits_.size(); ++w)
    for (std::uint64_t word = bits_[w]; word; word &= word - 1) {
      const std::size_t at = base_ + w * 64 + static_cast<std::size_t>(std::countr_zero(word)) - low;
      bits[at / 64] |= std::uint64_t{1} << (at % 64);
    }
  bits_ = std::move(bits);
  base_ = low;
}

// Records a changed pair once, in the order of first marking. The marks per phrase weed out
// repeats, while the runs keep the order that ProcessChangedTranslations delivers.
void LocalizationService::ChangedPairs::insert(std::string_view phrase, LocaleNames::Id locale) {
  // A source marks its pairs phrase by phrase: the last phrase is found without hashing.
  if (last_ >= phrases_.size() || phrases_.at(last_).first != phrase) {
    phrases_.try_emplace(phrase);
    last_ = phrases_.position_of(phrase);
  }
  if (!phrases_.at(last_).second.insert(locale)) return;
  // Neighbouring ids of the same phrase share a run: ids 4, 5 and 6 marked in turn give first 4,
  // count 3. Marked as 6, 5, 4 they make three runs, since a run grows upwards only. The limit
  // keeps the count from wrapping to 0.
  if (!runs_.empty()) {
    Run& run = runs_.back();
    if (run.phrase == last_ && run.first + run.count == locale && run.count < UINT32_MAX) {
      ++run.count;
      return;
    }
  }
  runs_.push_back({static_cast<std::uint32_t>(last_), locale, 1});
}

void LocalizationService::ChangedPairs::clear() {
  phrases_.clear();
  runs_.clear();
  // The remembered position belonged to the emptied map; SIZE_MAX fails the bounds test in insert,
  // so the next phrase is looked up afresh.
  last_ = SIZE_MAX;
}

// ---- creation ----

namespace {
Locale NamedRecord(const std::string& name) {
  // As a scene file restores a locale: by its name, the rest from the database once loaded.
  if (name.empty()) return Locale();
  return Locale(name, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, false);
}
}  // namespace

// The locales are records with little more than a name at this point. An empty current locale
// means starting in the default one; on_start later swaps the current record for the database's
// full one.
LocalizationService::LocalizationService(const Options& options)
    : _databasePreset(options.database),
      _localeDatabaseAsset{options.customDatabaseName, options.customDatabaseJson,
                           options.database == DatabasePreset::Custom},
      _defaultLocale(NamedRecord(options.defaultLocale)),
      _currentLocale(
          NamedRecord(options.currentLocale.empty() ? options.defaultLocale : options.currentLocale)),
      _autoDetectLocale(options.autoDetectLocale),
      _saveLocale(options.saveLocale) {
  for (const std::string& name : options.locales) _locales.push_back(NamedRecord(name));
}

// Database, registered sources, listeners and caches are not taken over from the other service:
// sharing them would mix two registries. The copy gets its own through Init.
LocalizationService::LocalizationService(const LocalizationService& other)
    : Service<LocalizationService>(other),
      _databasePreset(other._databasePreset),
      _localeDatabaseAsset(other._localeDatabaseAsset),
      _locales(other._locales),
      _defaultLocale(other._defaultLocale),
      _currentLocale(other._currentLocale),
      _autoDetectLocale(other._autoDetectLocale),
      _saveLocale(other._saveLocale) {}

// Creates what is missing and keeps what exists, so it can run from both on_create and Clear, in
// either order. The empty database made here keeps _localeDatabase from being null until
// SettleLocaleDatabase puts the chosen one in its place.
void LocalizationService::Init() {
  if (!_localeDatabase) _localeDatabase = std::make_shared<LocaleDatabase>();
  if (!_translationSources)
    _translationSources = std::make_unique<decltype(_translationSources)::element_type>();
  if (!_changedTranslations) _changedTranslations = std::make_unique<ChangedPairs>();
  if (!_translationChangeEvents)
    _translationChangeEvents = std::make_unique<decltype(_translationChangeEvents)::element_type>();
  if (!_pluralPhrases) _pluralPhrases = std::make_unique<Source::OrderedTextMap<PluralKeys>>();
  if (!_localeNames) _localeNames = std::make_shared<LocaleNames>();
  // The conversion of a text to a Locale consults the registered service's database.
  Locale::ServiceDatabaseHook = &RegisteredDatabase;
}

void LocalizationService::on_create() {
  // Snapshot compares the calling thread with this id to decide whether it may build a snapshot
  // itself.
  s_mainThread.store(std::this_thread::get_id());
  Init();
  SettleLocaleDatabase();
}

void LocalizationService::SettleLocaleDatabase() {
  switch (_databasePreset) {
    case DatabasePreset::None:
      _localeDatabase = LocaleDatabase::EmptyDatabase();
      break;
    case DatabasePreset::Languages:
      _localeDatabase = Database::LanguagesData::database();
      break;
    case DatabasePreset::Locales:
      _localeDatabase = Database::LocalesData::database();
      break;
    case DatabasePreset::Custom:
      LoadLocalesDB();
      break;
  }
}

// Begins with an empty database, so that a missing asset or an early return still leaves one that
// can be queried.
void LocalizationService::LoadLocalesDB() {
  skimlark::Stopwatch stopwatch;
  _localeDatabase = std::make_shared<LocaleDatabase>();
  if (!_localeDatabaseAsset.present || _localeDatabaseAsset.text.empty()) {
    LogWarn("cannot load locales database file.");
    return;
  }
  try {
    // A text that cannot be read as locale records has logged its error, naming the asset;
    // nothing was loaded, so no "loaded" line follows.
    const std::string source = _localeDatabaseAsset.name.empty() ? std::string("(inline text of the scene)")
                                                                 : _localeDatabaseAsset.name;
    _localeDatabase->LoadFromJson(_localeDatabaseAsset.text, source);
    if (!_localeDatabase->loaded()) return;
  } catch (const std::exception& e) {
    // A broken asset must not stop the scene: report it and keep the empty database.
    LogError("cannot load locales database file: {0}", std::string(e.what()));
    // Replaced once more, as loading may have put some records in before it threw.
    _localeDatabase = std::make_shared<LocaleDatabase>();
    return;
  }
  char seconds[32];
  // Milliseconds to seconds with four decimals: 1234 ms is logged as 1.2340.
  std::snprintf(seconds, sizeof seconds, "%.4f", static_cast<float>(stopwatch.elapsed_ms()) / 1000.0);
  LogLog("Locale database loaded in {0} seconds.", std::string(seconds));
}

// ---- selection ----

bool LocalizationService::IsEnabled(const Locale& locale) const {
  for (const Locale& l : _locales)
    if (l == locale) return true;
  // With an empty list of locales nothing is enabled, pseudo-locales included, and SelectLocale
  // then fails for any name.
  return false;
}

// Gives the pseudo-locale of that name if it may be used, otherwise null. Selection, start and
// chain building all ask here, so they agree on when a name counts as a pseudo-locale.
const Locale* LocalizationService::EnabledPseudoLocale(const Locale::TextView& name) const {
  if (!name) return nullptr;
  const Locale* pseudo = FindPseudoLocale(*name);
  // A database that holds the name itself describes a real locale of that name.
  if (!pseudo || _localeDatabase->ContainsLocale(*name) || !IsEnabled(*pseudo)) return nullptr;
  return pseudo;
}

// Tries the name as a pseudo-locale, then as an enabled database locale, then its enabled parent,
// and last the default locale. If "de-AT" is asked for, its parent is "de" and only "de" is
// enabled, "de" is selected and the result is true. Falling back to the default locale still
// returns false, so false does not mean that the current locale is unchanged.
bool LocalizationService::SelectLocale(const Locale::TextView& asked, bool useNeutralIfFailed,
                                       bool useDefaultIfFailed) {
  // A copy: the name may be a text of the record that the selection replaces.
  const std::optional<std::string> localeName(asked);
  if (const Locale* pseudo = EnabledPseudoLocale(localeName)) {
    LogLog("locale {0} is enabled, switching...", localeName);
    SetCurrentLocale(pseudo->Name(), false);
    return true;
  }
  if (!_localeDatabase->ContainsLocale(localeName)) {
    LogWarn("locale {0} not in db", localeName);
    // The last argument is false so that a default locale which cannot be selected itself ends the
    // search instead of asking for itself again.
    if (useDefaultIfFailed) SelectLocale(_defaultLocale.Name(), true, false);
    return false;
  }
  const Locale& found = (*_localeDatabase)[localeName];
  if (IsEnabled(found)) {
    LogLog("locale {0} is enabled, switching...", localeName);
    SetCurrentLocale(localeName, false);
    return true;
  }
  if (!found.IsNeutral() && useNeutralIfFailed && IsEnabled(Locale::FromString(found.Parent()))) {
    const std::optional<std::string> parent(found.Parent());
    LogLog("locale {0} is not enabled but its neutral locale {1} is, switching...", localeName, parent);
    SelectLocale(parent, true, useDefaultIfFailed);
    return true;
  }
  LogLog("locale {0} is not enabled", localeName);
  if (useDefaultIfFailed) SelectLocale(_defaultLocale.Name(), true, false);
  return false;
}

// Sets the locale without asking whether it is enabled; SelectLocale has done that. The record is
// replaced and the chain emptied before the event, because listeners usually look up texts at once
// and must get those of the new locale.
void LocalizationService::SetCurrentLocale(const Locale::TextView& locale, bool dontSave) {
  const Locale* pseudo = EnabledPseudoLocale(locale);
  _currentLocale = pseudo ? *pseudo : Locale::FromString(locale);
  _lookupChain.clear();
  if (_saveLocale && !dontSave) WriteLocaleToPrefs();
  if (!_localeChangeEvent.empty()) _localeChangeEvent.invoke(_currentLocale);
}

// May settle for the neutral parent but not for the default locale, so a value that cannot be
// selected leaves the current locale as it was.
void LocalizationService::currentLocale(const Locale& value) { SelectLocale(value.Name(), true, false); }

void LocalizationService::WriteLocaleToPrefs() {
  const EngineHostServices engine(&scene());
  ScenesHostServices(engine).WriteSetting(kCurrentLocaleKey, _currentLocale.Name().value_or(""));
}

// False means either that nothing was saved or that the saved name could not be selected; in the
// second case SelectLocale has already tried the default locale.
bool LocalizationService::LoadLocaleFromPrefs() {
  const EngineHostServices engine(&scene());
  std::optional<std::string> saved = ScenesHostServices(engine).ReadSetting(kCurrentLocaleKey);
  if (!saved) return false;
  return SelectLocale(saved, true, true);
}

bool LocalizationService::DoDetectAndApplySystemLocale(bool useDefaultIfFailed) {
  // The engine's culture is that of the platform this scene was given (the run's, with --culture
  // applied).
  const EngineHostServices engine(&scene());
  std::string name =
      Locale::NormalizeLocaleName(std::string_view(ScenesHostServices(engine).CurrentCulture()));
  return SelectLocale(name, useDefaultIfFailed, true);
}

// ---- registration ----

std::vector<ILocalizationServiceComponent*> LocalizationService::FindServiceComponents() const {
  // Objects inactive in the hierarchy at this moment are left out, both when connecting and when
  // disconnecting.
  std::vector<ILocalizationServiceComponent*> out;
  scene().for_each_component([&](skimlark::Component& c) {
    if (!c.object().active_in_hierarchy()) return;
    if (auto* sc = dynamic_cast<ILocalizationServiceComponent*>(&c)) out.push_back(sc);
  });
  return out;
}

// Empties the registry for a newly registered service. Indexes in the phrase entries refer to
// _sources and plural keys hold positions in _translationSources, so these containers have to be
// emptied together. _interned stays: its phrases keep their positions for PhraseId holders, and
// the new generation makes the kept texts stale.
void LocalizationService::Clear() {
  Init();
  _translationSources->clear();
  _sources.clear();
  _sourceIndex.clear();
  _unknownPhrases.clear();
  SourceTextsChanged();
  _pluralPhrases->clear();
  _localeChangeEvent.clear();
  _translationChangeEvents->clear();
  _countChangeEvent.clear();
  _anyMessageSource = false;
}

// Clears first, because connecting components fill the registry. The locale is chosen before they
// connect, so they meet the final one; in edit mode it stays as the scene has it.
void LocalizationService::OnServiceRegister() {
  Clear();
  if (!scene().edit_mode()) {
    if (_saveLocale) LoadLocaleFromPrefs();
    if (_autoDetectLocale) DetectAndApplySystemLocale(true);
  }
  for (ILocalizationServiceComponent* c : FindServiceComponents()) c->Connect<LocalizationService>();
}

void LocalizationService::OnServiceUnregister() {
  for (ILocalizationServiceComponent* c : FindServiceComponents()) c->Disconnect<LocalizationService>();
  // The next service makes snapshots again only once a thread asks for one.
  s_snapshotWanted.store(false, std::memory_order_relaxed);
  std::lock_guard lock(s_snapshotMutex);
  // Threads that already hold the snapshot keep it alive through their own shared_ptr; this drops
  // just the service's reference.
  s_snapshot.reset();
}

// Replaces the name-only record with the database's or the pseudo-locale's full one and announces
// it. This bypasses SelectLocale, so the locale is neither checked against the enabled ones nor
// saved.
void LocalizationService::on_start() {
  const Locale* pseudo = EnabledPseudoLocale(_currentLocale.Name());
  _currentLocale = pseudo ? *pseudo : (*_localeDatabase)[_currentLocale.Name()];
  _lookupChain.clear();
  if (!_localeChangeEvent.empty()) _localeChangeEvent.invoke(_currentLocale);
}

// Changes are delivered first, so the snapshot made next already includes whatever their listeners
// altered. The snapshot is static and shared, hence the check that this instance is the registered
// one.
void LocalizationService::on_frame() {
  if (_changedTranslations && !_changedTranslations->empty()) ProcessChangedTranslations();
  if (s_snapshotWanted.load(std::memory_order_relaxed) && Instance() == this) RefreshSnapshot();
  if (!_countChangeEvent.empty()) {
    // A listener may ask again while it runs: that request is for the next frame.
    LocaleChangeDelegate due = std::move(_countChangeEvent);
    // A moved-from object may still hold something, so it is emptied explicitly; otherwise old
    // listeners could be called again next frame.
    _countChangeEvent.clear();
    due.invoke(_currentLocale);
  }
}

// ---- static facade ----

std::optional<std::string> LocalizationService::DefaultLocale() {
  if (!IsReady()) return std::nullopt;
  return std::optional<std::string>(Instance()->_defaultLocale.Name());
}

// Takes the locale without checking that it is enabled, and tells no listener.
void LocalizationService::DefaultLocale(const std::optional<std::string>& value) {
  if (LocalizationService* s = Instance()) {
    s->_defaultLocale = Locale::FromString(value);
    s->_lookupChain.clear();  // a pseudo-locale's texts come from the default locale
  }
}

Locale LocalizationService::CurrentLocale() {
  if (!IsReady()) return Locale::FromString(std::nullopt);
  return Instance()->_currentLocale;
}

void LocalizationService::CurrentLocale(const Locale& value) {
  if (LocalizationService* s = Instance()) s->currentLocale(value);
}

void LocalizationService::AddLocaleChangeListener(LocaleChangeDelegate::Listener action) {
  if (IsReady()) Instance()->DoAddLocaleChangeListener(action);
}

void LocalizationService::RemoveLocaleChangeListener(LocaleChangeDelegate::Listener action) {
  if (IsReady()) Instance()->DoRemoveLocaleChangeListener(action);
}

bool LocalizationService::DetectAndApplySystemLocale(bool useDefaultIfFailed) {
  if (!IsReady()) return false;
  return Instance()->DoDetectAndApplySystemLocale(useDefaultIfFailed);
}

// The pointer is owned by the service and is good no longer than its current database, so callers
// should not store it.
const LocaleDatabase* LocalizationService::GetLocaleDatabase() {
  if (!IsReady()) return nullptr;
  return Instance()->_localeDatabase.get();
}

void LocalizationService::AddTranslationChangeListener(std::string_view phrase,
                                                       TranslationChangeDelegate::Listener action) {
  if (IsReady()) Instance()->DoAddTranslationChangeListener(phrase, action);
}

void LocalizationService::RemoveTranslationChangeListener(std::string_view phrase,
                                                          TranslationChangeDelegate::Listener action) {
  if (IsReady()) Instance()->DoRemoveTranslationChangeListener(phrase, action);
}

void LocalizationService::AddLocalizationSource(std::string_view phrase, std::string_view locale,
                                                ITranslationSource* source) {
  if (IsReady()) Instance()->DoAddLocalizationSource(phrase, locale, source);
}

void LocalizationService::RemoveLocalizationSource(std::string_view phrase, std::string_view locale,
                                                   ITranslationSource* source) {
  if (IsReady()) Instance()->DoRemoveLocalizationSource(phrase, locale, source);
}

std::optional<std::string> LocalizationService::GetPhraseTranslation(std::string_view phrase) {
  std::optional<std::string> out;
  GetPhraseTranslation(phrase, out);
  return out;
}

namespace {
// A literal, so the view that GetPhraseTranslationView returns without a service stays valid for
// good.
constexpr std::string_view kNoServiceError = "Error: no active and enabled Localization instances in scene.";

// The error text of a phrase no source registered, written into `out` (reusing its buffer).
void WriteNotFound(std::string_view phrase, std::string& out) {
  out.assign("Error: phrase '");
  out.append(phrase);
  out.append("' not found.");
}
}  // namespace

void LocalizationService::GetPhraseTranslation(std::string_view phrase, std::optional<std::string>& out) {
  if (LocalizationService* service = Instance()) return service->DoGetPhraseTranslation(phrase, out);
  out = kNoServiceError;
}

// The caller keeps the id between calls, which lets a repeated look-up of the same phrase go
// straight to its cached text without hashing.
void LocalizationService::GetPhraseTranslation(std::string_view phrase, PhraseId& id,
                                               std::optional<std::string>& out) {
  if (LocalizationService* service = Instance()) return service->DoGetPhraseTranslation(phrase, id, out);
  out = kNoServiceError;
}

std::optional<std::string_view> LocalizationService::GetPhraseTranslationView(std::string_view phrase) {
  if (LocalizationService* service = Instance()) return service->DoGetPhraseTranslationView(phrase);
  return kNoServiceError;
}

std::optional<std::string> LocalizationService::GetPhrasePluralTranslation(std::string_view phrase,
                                                                           std::int64_t n) {
  std::optional<std::string> out;
  GetPhrasePluralTranslation(phrase, n, out);
  return out;
}

void LocalizationService::GetPhrasePluralTranslation(std::string_view phrase, std::int64_t n,
                                                     std::optional<std::string>& out) {
  if (LocalizationService* service = Instance()) return service->DoGetPhrasePluralTranslation(phrase, n, out);
  out = kNoServiceError;
}

PluralCategory LocalizationService::GetPluralCategory(std::int64_t n) {
  if (!IsReady()) return PluralCategory::Other;
  return Instance()->DoGetPluralCategory(n);
}

// A one-time request: on_frame calls the listener in its next pass and forgets it. Asking several
// times before that still gives one call.
void LocalizationService::AddCountChange(LocaleChangeDelegate::Listener action) {
  if (!IsReady()) return;
  LocaleChangeDelegate& pending = Instance()->_countChangeEvent;
  if (!pending.contains(action)) pending.add(action);
}

void LocalizationService::RemoveCountChange(LocaleChangeDelegate::Listener action) {
  if (IsReady()) Instance()->_countChangeEvent.remove(action);
}

// ---- phrases and sources ----

namespace {}  // namespace

// Returns false and leaves everything untouched for a phrase already present.
bool LocalizationService::DoAddPhrase(std::string_view phrase) {
  if (!_translationSources->try_emplace(phrase).second) return false;
  // Entries may have moved, and a phrase that was unknown is known now.
  _unknownPhrases.clear();
  SourceTextsChanged();
  return true;
}

// Makes the source the one for this phrase and locale and returns whether that changed anything. A
// later source takes the place of an earlier one with a warning; registering the same one again is
// no change and tells no listener.
bool LocalizationService::DoAddLocalizationSource(std::string_view phrase, std::string_view locale,
                                                  ITranslationSource* source) {
  PhraseEntry* entry = _translationSources->find(phrase);
  if (!entry) {
    DoAddPhrase(phrase);
    // Looked up again because DoAddPhrase does not hand back the entry it inserted.
    entry = _translationSources->find(phrase);
  }
  const LocaleNames::Id id = LocaleId(locale, true);
  const std::uint32_t index = SourceIndex(source);
  const std::uint32_t held = entry->sources.find(id);
  if (held == index) return false;
  if (held != LocaleSources::kNone)
    LogWarn("Multiple localization sources for phrase {0}, locale {1}, old source: {2}, new source: {3}",
            phrase, locale, _sources[held]->mono().name(), source->mono().name());
  entry->sources.set(id, index);
  // Has to come after the phrase is in _translationSources, since the position stored for a plural
  // key is read from there.
  NotePluralKey(phrase);
  // Stays set once any source has ICU messages; removing that source does not reset it, Clear
  // does.
  _anyMessageSource = _anyMessageSource || source->IcuMessages();
  _changedTranslations->insert(phrase, id);
  SourceTextsChanged();
  return true;
}

// Splits a plural key into its phrase and its kind. "coins[12]" is the numbered text of "coins"
// and "coins#few" its text for a category, while "coins[]", "[3]" and "coins#foo" are plain
// phrases. The tests on the positions make sure that a phrase remains before the suffix.
LocalizationService::PluralKey LocalizationService::ParsePluralKey(std::string_view key) {
  if (key.size() > 3 && key.back() == ']') {
    const std::size_t open = key.rfind('[');
    if (open != std::string_view::npos && open > 0 && open + 2 < key.size() &&
        key.substr(open + 1, key.size() - open - 2).find_first_not_of("0123456789") == std::string_view::npos)
      return {key.substr(0, open), std::nullopt, true};
  }
  const std::size_t separator = key.rfind(kPluralSeparator);
  if (separator != std::string_view::npos && separator > 0) {
    if (std::optional<PluralCategory> category = ParsePluralCategory(key.substr(separator + 1)))
      return {key.substr(0, separator), category, false};
  }
  return {key, std::nullopt, false};
}

void LocalizationService::NotePluralKey(std::string_view key) {
  const PluralKey parsed = ParsePluralKey(key);
  if (parsed.numbered) (*_pluralPhrases)[parsed.phrase].numbered = true;
  if (!parsed.category) return;
  PluralKeys& keys = (*_pluralPhrases)[parsed.phrase];
  auto c = static_cast<std::size_t>(*parsed.category);
  // One bit per category: the category with value 3 sets bit 8. It is not cleared when a source
  // leaves, as ResolvePluralTexts checks for a source anyway.
  keys.categories = static_cast<std::uint8_t>(keys.categories | (1u << c));
  keys.hashes[c] = Source::OrderedTextMap<PhraseEntry>::hash_of(key);
  // A position rather than a pointer, because entries may move as the map grows. Phrases are not
  // erased singly, so the position holds until Clear empties both maps.
  keys.positions[c] = _translationSources->position_of(key);
}

// Succeeds only for the source that holds the pair now, so one that was replaced cannot take its
// successor out. The phrase itself stays known: a look-up then reports a missing translation, not
// an unknown phrase.
bool LocalizationService::DoRemoveLocalizationSource(std::string_view phrase, std::string_view locale,
                                                     ITranslationSource* source) {
  PhraseEntry* entry = _translationSources->find(phrase);
  if (!entry) return false;
  const LocaleNames::Id id = LocaleId(locale, false);
  if (id == LocaleNames::npos) return false;
  const std::uint32_t held = entry->sources.find(id);
  if (held == LocaleSources::kNone || _sources[held] != source) return false;
  entry->sources.erase(id);
  _changedTranslations->insert(phrase, id);
  SourceTextsChanged();
  return true;
}

// Names first, as the ids are found from them.
void LocalizationService::RefreshLookupChain() const {
  RefreshLookupNames();
  RefreshLookupIds();
}

void LocalizationService::RefreshLookupIds() const {
  // Found, not added: a name no source registered has no source, and once one registers it the
  // pool has grown and the ids are found again.
  _lookupIds.clear();
  // A missing name gets npos rather than being skipped, so that _lookupIds and _lookupChain share
  // the same step numbers.
  for (const std::optional<std::string>& name : _lookupChain)
    _lookupIds.push_back(name ? _localeNames->find(*name) : LocaleNames::npos);
  // Kept so that growth of the pool can be noticed, at which point names that had no id may have
  // one.
  _lookupNamesSize = _localeNames->size();
}

// Rebuilds the order in which locales are asked. Step 0 is the current locale and its parents
// follow, for instance "de-AT", "de", then an empty entry that ends the chain. With a
// pseudo-locale, step 0 is its own name, step 1 the default locale and after that the default's
// parents.
void LocalizationService::RefreshLookupNames() const {
  SourceTextsChanged();  // every phrase's result was resolved for the old chain
  _lookupDatabase = _localeDatabase.get();
  _lookupChain.clear();
  _lookupRules.clear();
  _lookupChain.emplace_back(_currentLocale.Name());
  Locale::TextView parent = _currentLocale.Parent();
  // A pseudo-locale's texts are made from the default locale's: the walk goes on there.
  _lookupPseudo = EnabledPseudoLocale(_currentLocale.Name());
  if (_lookupPseudo) {
    const Locale& fallback = (*_localeDatabase)[_defaultLocale.Name()];
    _lookupChain.emplace_back(fallback.Name());
    parent = fallback.Parent();
    if (!fallback.Name()) return;
  }
  while (_lookupChain.size() < kMaxLookupSteps) {
    const Locale& up = (*_localeDatabase)[parent];
    // The empty name is stored before the loop ends, as the walkers stop on it. A chain cut off by
    // the step limit has no such entry, so they test the size as well.
    _lookupChain.emplace_back(up.Name());
    if (!up.Name()) break;
    parent = up.Parent();
  }
}

std::optional<std::string> LocalizationService::DoGetPhraseTranslation(std::string_view phrase) const {
  std::optional<std::string> out;
  DoGetPhraseTranslation(phrase, out);
  return out;
}

void LocalizationService::DoGetPhraseTranslation(std::string_view phrase,
                                                 std::optional<std::string>& out) const {
  // Assigning into `out` reuses its buffer, so a localizer that refreshes often allocates nothing.
  Resolved found = Resolve(phrase);
  // No text is not an error here: the source holds the pair but gave nothing, and the caller gets
  // an empty optional.
  if (!found.text) return out.reset();
  if (!out) out.emplace();
  if (found.unknown)
    WriteNotFound(phrase, *out);
  else
    out->assign(*found.text);
}

void LocalizationService::DoGetPhraseTranslation(std::string_view phrase, PhraseId& id,
                                                 std::optional<std::string>& out) const {
  const Locale::TextView current = _currentLocale.Name();
  // These cases end in a fixed error text that does not depend on the phrase's sources, so they
  // bypass the cache.
  if (phrase.empty() || !current || current->empty()) return DoGetPhraseTranslation(phrase, out);
  // The id is a hint to be verified: a new one, or one used for another phrase, is corrected here
  // instead of giving the wrong text.
  if (id.index >= _interned.size() || _interned.at(id.index).first != phrase) {
    _interned.try_emplace(phrase);
    id.index = _interned.position_of(phrase);
  }
  EnsureLookupChain(false);  // a new chain is a new generation
  // The reference survives the call to Resolve below, which may insert into _interned, because
  // this phrase is already there and nothing new is added.
  InternedText& kept = _interned.at(id.index).second;
  if (kept.generation != s_textsGeneration) {
    Resolved found = Resolve(phrase);
    kept.unknown = found.unknown;
    if (found.unknown) WriteNotFound(phrase, kept.made);
    kept.text = found.text;
    // Generation 0 marks a text to be resolved again next time, for sources that do not report
    // their changes.
    kept.generation = found.keep ? s_textsGeneration : 0;
  }
  std::optional<std::string_view> text = kept.text;
  if (kept.unknown) text = kept.made;
  if (!text) return out.reset();
  if (!out) out.emplace();
  out->assign(*text);
}

// The view points into a source's text, an entry's buffer or a stored error, and later look-ups or
// changes may overwrite these. Use it at once or copy it.
std::optional<std::string_view> LocalizationService::DoGetPhraseTranslationView(
    std::string_view phrase) const {
  Resolved found = Resolve(phrase);
  if (!found.unknown) return found.text;
  // The error text sits behind a unique_ptr, so its address stays the same when the map moves its
  // elements, and earlier views are not cut off by a newly asked phrase.
  auto [text, added] = _unknownPhrases.try_emplace(phrase);
  if (added) {
    *text = std::make_unique<std::string>();
    WriteNotFound(phrase, **text);
  }
  return **text;
}

// The look-up behind the text functions: first the cached result, then the chain walk. It returns
// an error text as if found, except for an unknown phrase, which is flagged so that the caller can
// write the message into its own buffer.
LocalizationService::Resolved LocalizationService::Resolve(std::string_view phrase) const {
  if (phrase.empty()) return {"Error: phrase is null or empty"};
  const Locale::TextView current = _currentLocale.Name();
  if (!current || current->empty()) return {"Error: current locale is null or empty"};
  // Must come before the cache is consulted, because rebuilding the chain starts a new generation
  // and makes the cached texts stale.
  EnsureLookupChain(false);
  std::size_t hash = Source::OrderedTextMap<PhraseEntry>::hash_of(phrase);
  // A phrase cached as unknown has its message in made, not in text, so it is not answered from
  // here.
  if (const InternedText* kept = _interned.find(phrase, hash);
      kept && kept->generation == s_textsGeneration && !kept->unknown)
    return {kept->text};
  const auto* entry = _translationSources->find_entry(phrase, hash);
  if (!entry) return {std::string_view(), true};
  bool keep = true;
  std::optional<std::string_view> text = Walk(phrase, hash, entry->second, keep);
  if (keep) {
    InternedText& kept = *_interned.try_emplace(phrase).first;
    kept.generation = s_textsGeneration;
    kept.text = text;
    kept.unknown = false;
  }
  return {text, false, keep};
}

// Finds the first step with a registered source and takes its answer as final: if that source has
// no text, the result is empty and the parents are not asked. keep reports whether the result may
// be cached.
std::optional<std::string_view> LocalizationService::Walk(std::string_view phrase, std::size_t hash,
                                                          const PhraseEntry& entry, bool& keep) const {
  for (std::size_t i = 0; i < _lookupChain.size() && _lookupChain[i]; ++i) {
    const std::string& name = *_lookupChain[i];
    const std::uint32_t held = entry.sources.find(_lookupIds[i]);
    if (held == LocaleSources::kNone) continue;
    ITranslationSource* source = _sources[held];
    keep = source->ReportsTextChanges();
    const std::string* text = source->GetTranslationHashed(phrase, hash, name);
    if (!text) return std::nullopt;
    if (!MadePseudo(i)) return *text;
    // The altered text is written into the entry's own buffer, which the returned view refers to
    // until the next look-up that writes there.
    MakePseudoText(*_lookupPseudo, *text, entry.made);
    return entry.made;
  }
  // Written into the entry's own buffer: a switch to a locale without texts makes this text for
  // each phrase again, and should not allocate for it once warm.
  entry.made.assign("Error: phrase '");
  entry.made.append(phrase);
  entry.made.append(" has no translation in ");
  entry.made.append(*_currentLocale.Name());
  entry.made.append(" nor its neutral locales.");
  return entry.made;
}

void LocalizationService::PutFound(std::size_t step, const std::string& text,
                                   std::optional<std::string>& out) const {
  if (!out) out.emplace();
  if (MadePseudo(step))
    MakePseudoText(*_lookupPseudo, text, *out);
  else
    out->assign(text);
}

// One rule set per chain step, with null for the empty end, so the rules share the step numbers of
// the names.
void LocalizationService::RefreshLookupRules() const {
  _lookupRules.clear();
  for (const std::optional<std::string>& name : _lookupChain)
    _lookupRules.push_back(name ? PluralRules::For(*name, _localeDatabase.get()) : nullptr);
}

PluralCategory LocalizationService::DoGetPluralCategory(std::int64_t n) const {
  const Locale::TextView current = _currentLocale.Name();
  if (!current || current->empty()) return PluralCategory::Other;
  EnsureLookupChain(true);
  // The first entry is not null: the current locale's name was checked above and is step 0 of the
  // chain.
  return _lookupRules.front()->Select(n);
}

// At each step tries the exact category, then "other", then a numbered text, before moving to the
// parent locale. For "coins" with 3 in Polish that is "coins#few", "coins#other", the source's
// numbered forms, then the parent. A phrase without plural keys, or with no plural text along the
// chain, falls back to its plain translation.
void LocalizationService::DoGetPhrasePluralTranslation(std::string_view phrase, std::int64_t n,
                                                       std::optional<std::string>& out) const {
  const Locale::TextView current = _currentLocale.Name();
  if (phrase.empty() || !current || current->empty()) return DoGetPhraseTranslation(phrase, out);
  std::size_t hash = Source::OrderedTextMap<PhraseEntry>::hash_of(phrase);
  const PluralKeys* keys = _pluralPhrases->find(phrase, hash);
  if (!keys) return DoGetPhraseTranslation(phrase, out);
  EnsureLookupChain(true);
  // Afterwards keys->texts has one row per chain step, which the loop below relies on when
  // indexing it.
  if (keys->generation != s_textsGeneration) ResolvePluralTexts(*keys);
  const LocaleSources* sources = nullptr;
  if (keys->numbered)
    if (PhraseEntry* entry = _translationSources->find(phrase, hash)) sources = &entry->sources;
  constexpr auto kOther = static_cast<std::size_t>(PluralCategory::Other);
  for (std::size_t i = 0; i < _lookupChain.size() && _lookupChain[i]; ++i) {
    const auto& texts = keys->texts[i];
    auto c = static_cast<std::size_t>(_lookupRules[i]->Select(n));
    if (const std::string* text = texts[c]) return PutFound(i, *text, out);
    if (const std::string* text = texts[kOther]) return PutFound(i, *text, out);
    if (sources) {
      const std::string& name = *_lookupChain[i];
      if (const std::uint32_t held = sources->find(_lookupIds[i]); held != LocaleSources::kNone)
        if (const std::string* text = _sources[held]->GetPluralTranslation(phrase, name, n))
          return PutFound(i, *text, out);
    }
  }
  DoGetPhraseTranslation(phrase, out);
}

// ---- ICU messages ----

namespace {

// What a message look-up shows when neither the current locale's message nor the default
// locale's formats.
void WriteNoMessage(std::string_view phrase, std::string_view locale, std::string& out) {
  out.assign("Error: phrase '");
  out.append(phrase);
  out.append("' has no ICU message that formats in ");
  out.append(locale);
  out.append(" nor in the default locale.");
}

}  // namespace

void LocalizationService::GetPhraseMessage(std::string_view phrase, const MessageArgs& args,
                                           std::optional<std::string>& out) {
  LocalizationService* service = Instance();
  if (!service) {
    out = kNoServiceError;
    return;
  }
  // False from the message look-up means the phrase is no ICU message, and it is then shown as
  // plain text.
  if (!service->DoTryGetPhraseMessage(phrase, args, out)) service->DoGetPhraseTranslation(phrase, out);
}

std::optional<std::string> LocalizationService::GetPhraseMessage(std::string_view phrase,
                                                                 const MessageArgs& args) {
  std::optional<std::string> out;
  GetPhraseMessage(phrase, args, out);
  return out;
}

bool LocalizationService::TryGetPhraseMessage(std::string_view phrase, const MessageArgs& args,
                                              std::optional<std::string>& out) {
  LocalizationService* service = Instance();
  return service && service->DoTryGetPhraseMessage(phrase, args, out);
}

bool LocalizationService::UsesMessages() {
  LocalizationService* service = Instance();
  return service && (service->_icuMessages || service->_anyMessageSource);
}

// Looks from first_step for the first locale with a source and compiles its text; a failure there
// gives null without trying the parents. locale is the one to format in and may differ from where
// the text was found: a message of "de" can be prepared for "de-AT".
MessageFormatter::Prepared* LocalizationService::PrepareFound(
    std::string_view phrase, const LocaleSources& sources,
    const std::vector<std::optional<std::string>>& chain, std::size_t first_step, std::string_view locale,
    bool& keep, const std::string** pattern) const {
  for (std::size_t i = first_step; i < chain.size() && chain[i]; ++i) {
    const std::string& name = *chain[i];
    // The ids are searched by name because the chain may be the default locale's, which _lookupIds
    // does not describe.
    const LocaleNames::Id id = _localeNames->find(name);
    const std::uint32_t held = id == LocaleNames::npos ? LocaleSources::kNone : sources.find(id);
    if (held == LocaleSources::kNone) continue;
    ITranslationSource* source = _sources[held];
    const std::string* text = source->GetTranslation(phrase, name);
    if (!text || !IsMessageSource(*source)) return nullptr;
    keep = source->ReportsTextChanges();
    if (pattern) *pattern = text;
    std::string error;
    if (MessageFormatter::Prepared* prepared = _messages.Prepare(locale, *text, error)) return prepared;
    // The zero characters between the parts keep different combinations from joining into the same
    // key, as "ab" with "c" and "a" with "bc" would. Each combination is warned about once, not at
    // every look-up.
    std::string key = std::string(phrase) + '\0' + name + '\0' + source->mono().name();
    if (_badMessages.try_emplace(std::move(key), true).second)
      LogWarn(
          "Phrase {0} in locale {1} from source {2} is not an ICU message that formats ({3}); the default "
          "locale's text is shown in its place",
          phrase, name, source->mono().name(), error);
    return nullptr;
  }
  return nullptr;
}

// False means that the phrase is not a message and the caller should use the plain text. True
// means out is settled: the formatted message, empty when the source has no text, or an error
// sentence.
bool LocalizationService::DoTryGetPhraseMessage(std::string_view phrase, const MessageArgs& args,
                                                std::optional<std::string>& out) const {
  const Locale::TextView current = _currentLocale.Name();
  if (phrase.empty() || !current || current->empty()) return false;
  const PhraseEntry* entry = _translationSources->find(phrase);
  if (!entry) return false;
  EnsureLookupChain(false);  // a new chain is a new generation
  std::string error;
  // For a pseudo-locale the message is formatted first and altered afterwards, so the inserted
  // arguments are altered with it and the pattern's syntax is not damaged.
  auto put = [&](MessageFormatter::Prepared& message, bool pseudo) {
    if (!out) out.emplace();
    std::string& target = pseudo ? _messageText : *out;
    if (!_messages.Format(message, args, target, error)) return false;
    if (pseudo) MakePseudoText(*_lookupPseudo, _messageText, *out);
    return true;
  };
  // A label formatting its phrase frame after frame finds the compiled message kept with it.
  if (entry->message && entry->message_generation == s_textsGeneration &&
      entry->formatter_generation == _messages.generation() && put(*entry->message, entry->message_pseudo))
    return true;
  entry->message = nullptr;

  // The first source along the chain decides whether the text is a message at all.
  std::size_t step = 0;
  const ITranslationSource* found = FirstSource(*entry, step);
  if (!found || !IsMessageSource(*found)) return false;
  if (!found->GetTranslation(phrase, *_lookupChain[step])) {
    out.reset();
    return true;
  }
  bool keep = false;
  if (MessageFormatter::Prepared* message =
          PrepareFound(phrase, entry->sources, _lookupChain, step, *current, keep)) {
    if (put(*message, MadePseudo(step))) {
      // Kept only when the source reports changes; otherwise a new text would go unnoticed while
      // the old message was still being formatted.
      if (keep) {
        entry->message = message;
        entry->message_generation = s_textsGeneration;
        entry->formatter_generation = _messages.generation();
        entry->message_pseudo = MadePseudo(step);
      }
      return true;
    }
  }
  // In its place the default locale's text, formatted in the default locale (a text of another
  // language would read wrongly with this locale's plural rules).
  std::vector<std::optional<std::string>> fallback = DefaultChain();
  // If the message that failed was already the default locale's own, preparing it a second time
  // would fail the same way.
  bool same = !fallback.empty() && _lookupChain[step] == fallback.front();
  if (!same)
    if (MessageFormatter::Prepared* message =
            PrepareFound(phrase, entry->sources, fallback, 0, _defaultLocale.Name().value_or(""), keep))
      if (put(*message, _lookupPseudo != nullptr)) return true;
  if (!out) out.emplace();
  WriteNoMessage(phrase, *current, *out);
  return true;
}

// The default locale and its parents, without the empty entry that usually ends _lookupChain. It
// is empty if the default locale has no record with a name.
std::vector<std::optional<std::string>> LocalizationService::DefaultChain() const {
  std::vector<std::optional<std::string>> chain;
  const Locale* walk = &(*_localeDatabase)[_defaultLocale.Name()];
  while (walk->Name() && chain.size() < kMaxLookupSteps) {
    chain.emplace_back(walk->Name());
    walk = &(*_localeDatabase)[walk->Parent()];
  }
  return chain;
}

// Returns the first source along the chain and leaves its position in step. Without one the result
// is null and step is where the walk ended, not a step with a text.
ITranslationSource* LocalizationService::FirstSource(const PhraseEntry& entry, std::size_t& step) const {
  for (step = 0; step < _lookupChain.size() && _lookupChain[step]; ++step)
    if (const std::uint32_t held = entry.sources.find(_lookupIds[step]); held != LocaleSources::kNone)
      return _sources[held];
  return nullptr;
}

// ---- snapshots for other threads ----

std::shared_ptr<const PhraseSnapshot> LocalizationService::Snapshot() {
  // Callable from any thread. The first request from another thread may get null; it raises the
  // flag, and on_frame makes the snapshot later, so such callers have to ask again. The main
  // thread has it built at once.
  s_snapshotWanted.store(true, std::memory_order_relaxed);
  {
    std::lock_guard lock(s_snapshotMutex);
    if (s_snapshot) return s_snapshot;
  }
  // Building reads the registry and caches, which no lock protects, so it is left to the main
  // thread.
  if (std::this_thread::get_id() != s_mainThread.load()) return nullptr;
  LocalizationService* service = Instance();
  if (!service) return nullptr;
  service->RefreshSnapshot();
  std::lock_guard lock(s_snapshotMutex);
  return s_snapshot;
}

void LocalizationService::RefreshSnapshot() const {
  const Locale::TextView current = _currentLocale.Name();
  // Without sources or a current locale nothing is replaced, and Snapshot may still return null.
  if (!_translationSources || !current || current->empty()) return;
  EnsureLookupChain(true);  // settles the generation the snapshot is compared with
  {
    std::lock_guard lock(s_snapshotMutex);
    if (s_snapshot && s_snapshot->generation_ == s_textsGeneration && s_snapshot->locale_ == *current) return;
  }
  // Made outside the lock: readers keep the old one meanwhile.
  std::shared_ptr<const PhraseSnapshot> made = MakeSnapshot();
  std::lock_guard lock(s_snapshotMutex);
  s_snapshot = std::move(made);
}

// Copies the texts and patterns into an object of its own, so that readers need neither the
// service nor its sources. Every phrase gets its plain text; one that is a message also gets its
// pattern with the locale to format it in, or the error sentence.
std::shared_ptr<const PhraseSnapshot> LocalizationService::MakeSnapshot() const {
  auto snapshot = std::make_shared<PhraseSnapshot>();
  EnsureLookupChain(true);
  snapshot->locale_ = _currentLocale.Name().value_or("");
  snapshot->generation_ = s_textsGeneration;
  if (_lookupPseudo) snapshot->pseudo_ = *_lookupPseudo;
  if (!_lookupRules.empty()) snapshot->rules_ = _lookupRules.front();
  std::vector<std::optional<std::string>> fallback;
  snapshot->entries_.reserve(_translationSources->size());
  for (const auto& [phrase, entry] : *_translationSources) {
    PhraseSnapshot::Entry e;
    DoGetPhraseTranslation(phrase, e.text);
    std::size_t step = 0;
    const ITranslationSource* found = FirstSource(entry, step);
    if (found && IsMessageSource(*found) && found->GetTranslation(phrase, *_lookupChain[step])) {
      e.message = true;
      bool keep = false;
      const std::string* pattern = nullptr;
      // Prepared here just to learn whether the pattern compiles; the snapshot stores the
      // pattern's text, not the compiled message.
      if (PrepareFound(phrase, entry.sources, _lookupChain, step, snapshot->locale_, keep, &pattern)) {
        e.pattern = *pattern;
        e.pattern_locale = snapshot->locale_;
        e.pseudo = MadePseudo(step);
      } else {
        // Worked out at the first phrase that needs it and shared by the rest, since the default
        // chain does not depend on the phrase.
        if (fallback.empty()) fallback = DefaultChain();
        bool same = !fallback.empty() && _lookupChain[step] == fallback.front();
        std::string default_name(_defaultLocale.Name().value_or(""));
        if (!same && PrepareFound(phrase, entry.sources, fallback, 0, default_name, keep, &pattern)) {
          e.pattern = *pattern;
          e.pattern_locale = default_name;
          e.pseudo = _lookupPseudo != nullptr;
        } else {
          WriteNoMessage(phrase, snapshot->locale_, e.error);
        }
      }
    }
    snapshot->entries_.emplace(phrase, std::move(e));
  }
  return snapshot;
}

// Fills a table of chain steps by plural categories with pointers to the sources' texts, null
// where there is none. The pointers count for this generation, which is how
// DoGetPhrasePluralTranslation knows when to call again.
void LocalizationService::ResolvePluralTexts(const PluralKeys& keys) const {
  // Texts read through a source that does not report its changes are read again next time.
  bool keep = true;
  keys.texts.resize(_lookupChain.size());
  for (std::size_t i = 0; i < _lookupChain.size(); ++i) {
    keys.texts[i].fill(nullptr);
    if (!_lookupChain[i]) continue;
    const std::string& name = *_lookupChain[i];
    for (std::size_t c = 0; c < kPluralCategoryNames.size(); ++c) {
      if (!(keys.categories & (1u << c))) continue;
      auto& [key, entry] = _translationSources->at(keys.positions[c]);
      const std::uint32_t held = entry.sources.find(_lookupIds[i]);
      if (held == LocaleSources::kNone) continue;
      ITranslationSource* source = _sources[held];
      // One source that does not report changes spoils the whole table, which then gets generation
      // 0 and is resolved again at the next look-up.
      keep = keep && source->ReportsTextChanges();
      keys.texts[i][c] = source->GetTranslationHashed(key, keys.hashes[c], name);
    }
  }
  keys.generation = keep ? s_textsGeneration : 0;
}

void LocalizationService::DoAddTranslationChangeListener(std::string_view phrase,
                                                         TranslationChangeDelegate::Listener action) {
  if (phrase.empty()) return;
  auto it = _translationChangeEvents->find(phrase);
  // The phrase need not be registered, so a listener can wait for a text that a source brings
  // later.
  if (it == _translationChangeEvents->end())
    it = _translationChangeEvents->try_emplace(std::string(phrase)).first;
  it->second.add(action);
}

void LocalizationService::DoRemoveTranslationChangeListener(std::string_view phrase,
                                                            TranslationChangeDelegate::Listener action) {
  if (phrase.empty()) return;
  auto it = _translationChangeEvents->find(phrase);
  if (it != _translationChangeEvents->end()) it->second.remove(action);
}

void LocalizationService::ProcessChangedTranslations() {
  // The pairs are handed over rather than copied; the set still holds them until it is emptied,
  // so that what listeners mark meanwhile is dropped with them, as for a copy delivered whole.
  const std::vector<ChangedPairs::Run> runs = _changedTranslations->take();
  // These strings own the characters behind the views in told and told_by_current, so they have to
  // live until the loop is done.
  const std::vector<std::string> phrases = _changedTranslations->phrases();
  // A phrase's listeners are told once per delivery: a pair of the current locale itself in its
  // place in the order; a pair of one of its neutral ancestors (whose texts the look-up falls
  // back to) at its first place, unless a pair of the current locale tells them anyway.
  auto listened_of = [this](std::string_view phrase) {
    // A plural text ("coins#few") changes what the listeners of its phrase ("coins") show.
    const std::size_t separator = phrase.rfind(kPluralSeparator);
    if (separator != std::string_view::npos && !_translationChangeEvents->contains(phrase) &&
        ParsePluralCategory(phrase.substr(separator + 1)))
      return phrase.substr(0, separator);
    return phrase;
  };
  // Sets, not scans, so that a delivery stays linear in the changed pairs.
  std::unordered_set<std::string_view> told;
  // The listened phrases that a pair of the current locale tells, for the locale they were
  // gathered for (a listener may switch it).
  std::unordered_set<std::string_view> told_by_current;
  LocaleNames::Id gathered_for = LocaleNames::npos;
  auto told_anyway = [&](LocaleNames::Id current_id, std::string_view listened) {
    if (current_id == LocaleNames::npos) return false;
    if (gathered_for != current_id) {
      told_by_current.clear();
      // A run with first 4 and count 3 covers ids 4, 5 and 6. The first comparison keeps the
      // unsigned difference from wrapping for a smaller id.
      for (const ChangedPairs::Run& other : runs)
        if (other.first <= current_id && current_id - other.first < other.count)
          told_by_current.insert(listened_of(phrases[other.phrase]));
      gathered_for = current_id;
    }
    return told_by_current.contains(listened);
  };
  for (const ChangedPairs::Run& run : runs) {
    const std::string_view phrase = phrases[run.phrase];
    const std::string_view listened = listened_of(phrase);
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const std::string_view locale = _localeNames->name(run.first + k);
      // Read again for each pair, because a listener called just before may have switched the
      // locale.
      const Locale::TextView current = _currentLocale.Name();
      if (!current) continue;
      if (*current != locale) {
        EnsureLookupChain(false);
        bool reaches;
        if (_lookupPseudo) {
          // A pseudo-locale shows the default locale's texts, so their changes are its changes.
          reaches = _lookupChain.size() >= 2 && _lookupChain[1] == locale;
        } else {
          // Starts at step 1, as step 0 is the current locale, already ruled out above. With
          // "de-AT" current, a change in "de" reaches its listeners and one in "fr" does not.
          reaches = std::find(_lookupChain.begin() + 1, _lookupChain.end(), locale) != _lookupChain.end();
          if (reaches && (told.contains(listened) || told_anyway(_localeNames->find(*current), listened)))
            continue;
        }
        if (!reaches) continue;
      }
      auto it = _translationChangeEvents->find(listened);
      if (it == _translationChangeEvents->end() || it->second.empty()) continue;
      told.insert(listened);
      // The text is what the current locale shows now, while the locale passed along is that of
      // the changed pair, so the two can differ when a parent's text changed.
      std::optional<std::string> translation = DoGetPhraseTranslation(listened);
      Locale changed = Locale::FromString(std::string(locale));
      if (listened.size() == phrase.size())
        it->second.invoke(std::string(phrase), changed, translation);
      else
        it->second.invoke(std::string(listened), changed, translation);
    }
  }
  _changedTranslations->clear();
}

// Lets a source use the same pool, and so the same ids, as the service. The shared pointer keeps
// the pool alive for a holder that outlasts the service.
std::shared_ptr<LocaleNames> LocalizationService::SharedLocaleNames() {
  if (!IsReady()) return nullptr;
  return Instance()->_localeNames;
}

// ---- registration with the engine ----

void LocalizationService::describe(skimlark::SchemaBuilder<LocalizationService>& s) {
  // Settings only: sources, listeners and caches are built again by Init and by the components
  // that connect.
  s.field("_databasePreset", &LocalizationService::_databasePreset);
  s.field("_localeDatabaseAsset", &LocalizationService::_localeDatabaseAsset);
  s.field("_locales", &LocalizationService::_locales);
  s.field("_defaultLocale", &LocalizationService::_defaultLocale);
  s.field("_currentLocale", &LocalizationService::_currentLocale);
  s.field("_autoDetectLocale", &LocalizationService::_autoDetectLocale);
  s.field("_saveLocale", &LocalizationService::_saveLocale);
  s.field("_icuMessages", &LocalizationService::_icuMessages);
}

void register_localization_service() {
  UseEngineHostServices();
  skimlark::register_component<LocalizationService>("LocalizationService");
}

}  // namespace Brambleworks::Localization
