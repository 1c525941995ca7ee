#pragma once

// The localization service: one enabled instance in the loaded scenes serves the whole package.
// It holds the locale database chosen by its preset, the enabled, default and current locales,
// the phrase -> locale -> source registry and the listener lists, and answers translation
// look-ups for the current locale with fallback through its neutral parents.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "brambleworks/core/listener_list.h"
#include "brambleworks/core/locale.h"
#include "brambleworks/core/locale_database.h"
#include "brambleworks/core/locale_names.h"
#include "brambleworks/core/message_format.h"
#include "brambleworks/core/phrase_key.h"
#include "brambleworks/core/phrase_snapshot.h"
#include "brambleworks/core/plural_rules.h"
#include "brambleworks/core/translation_table.h"
#include "brambleworks/scene/service.h"
#include "brambleworks/scene/service_component.h"
#include "engine/schema.h"

namespace Brambleworks::Localization {

/// The localization service: one enabled instance in the loaded scenes serves the package. It
/// holds the locale database, the enabled, default and current locales, which source holds each
/// phrase's text in each locale, and the listeners; it answers look-ups in the current locale with
/// fallback through its neutral parents. Most calls are static and act on the registered instance.
class LocalizationService : public Common::Service::Service<LocalizationService> {
 public:
  /// Which locale database the service uses (saved by name).
  enum class DatabasePreset : std::int32_t { None = 0, Languages = 1, Locales = 2, Custom = 3 };

  /// Listeners of the current locale: called with the new current locale.
  using LocaleChangeDelegate = ListenerList<const Locale&>;
  /// Listeners of one phrase's translation: (phrase, locale, translation or null).
  using TranslationChangeDelegate =
      ListenerList<const std::string&, const Locale&, const std::optional<std::string>&>;

  /// The service's settings, for a service built in code rather than loaded from a scene file:
  ///
  ///     LocalizationService::Options options;
  ///     options.locales = {"en", "fr", "fr-CA"};
  ///     options.defaultLocale = "en";
  ///     object.add_component<LocalizationService>(options);
  ///
  /// The component then starts as one loaded with the same fields would.
  struct Options {
    /// Which locale database the locale names are looked up in.
    DatabasePreset database = DatabasePreset::Locales;
    /// For DatabasePreset::Custom: the database as JSON (LocaleDatabase::LoadFromJson's form),
    /// and the name its error lines give it.
    ///@{
    std::string customDatabaseJson;
    std::string customDatabaseName;
    ///@}
    /// The locales players may choose, by name, in the order a locale switcher offers them.
    std::vector<std::string> locales;
    /// The locale used when no other is chosen or found.
    std::string defaultLocale;
    /// The locale to start in; empty starts in the default locale.
    std::string currentLocale;
    /// Start in the device's culture (the host's HostServices::CurrentCulture) when it is enabled.
    bool autoDetectLocale = false;
    /// Save the player's choice and start in it next time.
    bool saveLocale = false;
  };

  LocalizationService() = default;
  /// A service with `options`, to add with skimlark::Object::add_component.
  explicit LocalizationService(const Options& options);
  /// A copy of the scene fields (as a template's copy is made); the rest starts empty.
  LocalizationService(const LocalizationService& other);

  /// Creates whichever of the database, the enabled-locale list, the registry, the changed set
  /// and the listener map is missing; keeps existing ones.
  void Init();

  /// The preset the database comes from.
  DatabasePreset databasePreset() const { return _databasePreset; }
  /// The locale database (after Init).
  const LocaleDatabase& localeDatabase() const { return *_localeDatabase; }
  /// A live read-only view of the enabled locales.
  const std::vector<Locale>& GetLocales() const { return _locales; }
  /// Replaces the enabled-locale list.
  void locales(std::vector<Locale> value) { _locales = std::move(value); }
  /// Whether the service starts in the device's culture.
  ///@{
  bool autoDetectLocale() const { return _autoDetectLocale; }
  void autoDetectLocale(bool value) { _autoDetectLocale = value; }
  ///@}
  /// Whether the player's choice is saved and restored.
  ///@{
  bool saveLocale() const { return _saveLocale; }
  void saveLocale(bool value) { _saveLocale = value; }
  ///@}

  void OnServiceRegister() override;
  void OnServiceUnregister() override;

  // ---- static facade: each acts on the registered instance, or does nothing without one ----

  /// The registered instance's default locale name; null when none is registered.
  static std::optional<std::string> DefaultLocale();
  /// Sets the registered instance's default locale (no selection, no event, no saving).
  static void DefaultLocale(const std::optional<std::string>& value);
  /// The same as DefaultLocale, by their older names.
  ///@{
  static std::optional<std::string> DefaultLanguage() { return DefaultLocale(); }
  static void DefaultLanguage(const std::optional<std::string>& value) { DefaultLocale(value); }
  ///@}
  /// The registered instance's current locale; without one, the record converted from a null name.
  static Locale CurrentLocale();
  /// Requests `value` as the current locale (with neutral fallback, without default fallback).
  static void CurrentLocale(const Locale& value);
  /// The same as CurrentLocale, by their older names.
  ///@{
  static Locale CurrentLanguage() { return CurrentLocale(); }
  static void CurrentLanguage(const Locale& value) { CurrentLocale(value); }
  ///@}

  /// Adds or removes a listener of the current locale, called with the new locale after each
  /// switch (and at the first frame).
  ///@{
  static void AddLocaleChangeListener(LocaleChangeDelegate::Listener action);
  static void RemoveLocaleChangeListener(LocaleChangeDelegate::Listener action);
  ///@}
  /// The same, by their deprecated names.
  ///@{
  [[deprecated("use AddLocaleChangeListener instead")]] static void AddLanguageChangeListener2(
      LocaleChangeDelegate::Listener action) {
    AddLocaleChangeListener(action);
  }
  [[deprecated("use RemoveLocaleChangeListener instead")]] static void RemoveLanguageChangeListener2(
      LocaleChangeDelegate::Listener action) {
    RemoveLocaleChangeListener(action);
  }
  ///@}

  /// Applies the device's culture as the current locale; false without a registered instance.
  static bool DetectAndApplySystemLocale(bool useDefaultIfFailed);
  /// The registered instance's database, or null.
  static const LocaleDatabase* GetLocaleDatabase();

  /// Adds or removes a listener of `phrase`, called with the phrase, the locale and the text when
  /// a text the look-up of the phrase may give changes (at the service's next frame).
  ///@{
  static void AddTranslationChangeListener(std::string_view phrase,
                                           TranslationChangeDelegate::Listener action);
  static void RemoveTranslationChangeListener(std::string_view phrase,
                                              TranslationChangeDelegate::Listener action);
  ///@}
  /// Registers or unregisters `source` as the one holding the text of `phrase` in `locale`
  /// (translation sources do it as they connect and disconnect).
  ///@{
  static void AddLocalizationSource(std::string_view phrase, std::string_view locale,
                                    ITranslationSource* source);
  static void RemoveLocalizationSource(std::string_view phrase, std::string_view locale,
                                       ITranslationSource* source);
  ///@}
  /// The phrase's text in the current locale, null when its source has none, or an error text.
  static std::optional<std::string> GetPhraseTranslation(std::string_view phrase);
  /// The same, written into `out` (reusing its buffer).
  static void GetPhraseTranslation(std::string_view phrase, std::optional<std::string>& out);
  /// The text of `phrase` in `context` (phrase_key.h: a PO entry's msgctxt, the "context" column
  /// of a CSV source, the "context" of a standalone source's entry), found as GetPhraseTranslation
  /// finds a phrase; an empty context is the phrase alone.
  static std::optional<std::string> GetPhraseTranslationInContext(std::string_view context,
                                                                  std::string_view phrase) {
    return GetPhraseTranslation(ContextKey(context, phrase));
  }
  /// Where a service interned a phrase, so that its look-ups need not hash and search for it.
  struct PhraseId {
    std::size_t index = static_cast<std::size_t>(-1);  ///< the place; none yet
  };
  /// The same, for a caller that looks the same phrase up again and again (a localizer): `id`
  /// keeps where the service interned `phrase`; an empty or stale one (made by another service,
  /// or for another phrase) is renewed, so the caller need only keep it beside its phrase.
  static void GetPhraseTranslation(std::string_view phrase, PhraseId& id, std::optional<std::string>& out);
  /// The same look-up on this instance, for a caller that has it at hand.
  void DoGetPhraseTranslation(std::string_view phrase, PhraseId& id, std::optional<std::string>& out) const;
  /// The same text, null or error text without a copy: a view of the text where the source or
  /// the service keeps it. The view stays valid until the current locale, the sources registered
  /// or a source's texts change; copy it to keep it longer.
  static std::optional<std::string_view> GetPhraseTranslationView(std::string_view phrase);
  /// The registered service's pool of locale names, which a source that keeps many locale names
  /// (a wide CSV file) fills so that its names and the service's registry share one copy; null
  /// without a registered instance.
  static std::shared_ptr<LocaleNames> SharedLocaleNames();
  /// Tells the services that a source's texts changed or moved: the texts they resolved through
  /// any source are looked up again. Sources whose ReportsTextChanges() is true call it on every
  /// change of their texts.
  static void SourceTextsChanged() { ++s_textsGeneration; }

  /// Separates a phrase from a plural category in source keys: "coins#one" holds the text of the
  /// phrase "coins" for counts of the category "one".
  static constexpr char kPluralSeparator = '#';
  /// What a source key holds: a plural text ("coins#few"), a numbered form ("coins[2]") or a
  /// plain text (any other key, its own phrase).
  struct PluralKey {
    std::string_view phrase;                 ///< the phrase the key's text belongs to
    std::optional<PluralCategory> category;  ///< of a plural text
    bool numbered = false;                   ///< whether it is a numbered form
  };
  /// Takes a source key apart (see PluralKey).
  static PluralKey ParsePluralKey(std::string_view key);
  /// The text of `phrase` for the count `n` in the current locale. For the current locale, then
  /// each neutral parent: the text under "<phrase>#<category of n>", else under "<phrase>#other",
  /// else the source's own pick of a numbered form (a PO catalogue's Plural-Forms). When no
  /// locale of the walk has one, the plain look-up of `phrase` (its text, null or an error text).
  static std::optional<std::string> GetPhrasePluralTranslation(std::string_view phrase, std::int64_t n);
  /// The same, written into `out` (reusing its buffer).
  static void GetPhrasePluralTranslation(std::string_view phrase, std::int64_t n,
                                         std::optional<std::string>& out);
  /// The text of `phrase` in `context` for the count `n` (see GetPhraseTranslationInContext).
  static std::optional<std::string> GetPhrasePluralTranslationInContext(std::string_view context,
                                                                        std::string_view phrase,
                                                                        std::int64_t n) {
    return GetPhrasePluralTranslation(ContextKey(context, phrase), n);
  }
  /// The plural category of `n` in the current locale; Other without a registered instance.
  static PluralCategory GetPluralCategory(std::int64_t n);
  /// Has `action` called with the current locale at the service's next frame step, once however
  /// often it is asked (localizers deliver a changed count this way, like a locale change).
  static void AddCountChange(LocaleChangeDelegate::Listener action);
  /// Withdraws a request of AddCountChange that is not delivered yet.
  static void RemoveCountChange(LocaleChangeDelegate::Listener action);

  /// The text of `phrase` in the current locale formatted with `args` when it is an ICU message
  /// (its source declares its texts so, or the service declares every text so), in the current
  /// locale's way; otherwise exactly what GetPhraseTranslation gives. A message that does not
  /// parse is reported once (source, phrase, locale) and the default locale's text is shown in its
  /// place, formatted; when that fails too, an error text.
  ///@{
  static void GetPhraseMessage(std::string_view phrase, const MessageArgs& args,
                               std::optional<std::string>& out);
  static std::optional<std::string> GetPhraseMessage(std::string_view phrase, const MessageArgs& args);
  ///@}
  /// The same when the phrase's text is an ICU message; false, leaving `out` alone, when it is
  /// not (or there is no service), for a caller that shows other texts its own way (a count).
  static bool TryGetPhraseMessage(std::string_view phrase, const MessageArgs& args,
                                  std::optional<std::string>& out);
  /// Whether any text may be an ICU message: the service or some source registered since the
  /// service's registration declares its texts so. False without a registered instance.
  static bool UsesMessages();

  /// The registered service's answers for the current locale, for look-ups and formatting from
  /// any thread. The first call on the main thread makes it (a call from another thread before
  /// that gets null, and the service makes one at its next frame step); after a change of the
  /// locale or of a text the service makes a new one at its next frame step and swaps it in. A
  /// holder keeps its snapshot's texts, all of one locale, as long as it holds it. Null without a
  /// registered instance and while the service has no current locale.
  static std::shared_ptr<const PhraseSnapshot> Snapshot();

  // ---- engine hooks ----
  void on_create() override;
  void on_start() override;
  void on_frame() override;
  bool runs_in_edit_mode() const override { return true; }

  static void describe(skimlark::SchemaBuilder<LocalizationService>& s);

  // Scene fields, public so the schema can bind them.
  DatabasePreset _databasePreset = DatabasePreset::None;
  skimlark::TextAsset _localeDatabaseAsset;
  std::vector<Locale> _locales;
  Locale _defaultLocale;
  Locale _currentLocale;
  bool _autoDetectLocale = false;
  bool _saveLocale = false;
  /// Every source's texts are ICU messages (a source can also declare its own so).
  bool _icuMessages = false;

 private:
  friend class LocalizationServiceTest;

  // Which source (an index into _sources) holds one phrase in each locale (an id in
  // _localeNames): a short list while few; for more, a flat array over the ids' range when they
  // lie close together, as a wide file's columns do (four bytes a locale, where a wide file
  // registers a million), else a hash map.
  class LocaleSources {
   public:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    /// The source of `locale`, or kNone.
    std::uint32_t find(LocaleNames::Id locale) const;
    /// Makes `source` the source of `locale`.
    void set(LocaleNames::Id locale, std::uint32_t source);
    /// Removes the source of `locale`.
    void erase(LocaleNames::Id locale);

   private:
    static constexpr std::size_t kFew = 8;
    // Whether ids spanning `span` may be held in a flat array for `count` of them.
    static bool Close(std::size_t span, std::size_t count) { return span <= 4 * count + 64; }
    void Spread();
    // The flat array in pages that never move, so that growing it copies nothing: a copy would
    // briefly hold a wide file's array twice.
    static constexpr unsigned kPageBits = 6;
    static constexpr std::size_t kPage = std::size_t{1} << kPageBits;
    std::size_t RangeSize() const { return range_.size() * kPage; }
    std::uint32_t& Slot(std::size_t at) const { return range_[at >> kPageBits][at & (kPage - 1)]; }
    // Index in the flat array of `locale`, or RangeSize() and beyond when outside it.
    std::size_t At(LocaleNames::Id locale) const {
      const std::int64_t at = static_cast<std::int64_t>(locale) - base_;
      return at < 0 ? SIZE_MAX : static_cast<std::size_t>(at);
    }
    std::vector<std::pair<LocaleNames::Id, std::uint32_t>> few_;
    std::vector<std::unique_ptr<std::uint32_t[]>> range_;  // source + 1 by id - base_, 0 for none
    std::int64_t base_ = 0;
    LocaleNames::Id low_ = 0, high_ = 0;  // the lowest and highest id held in the flat array
    std::size_t count_ = 0;               // entries of range_ that hold a source
    std::unique_ptr<std::unordered_map<LocaleNames::Id, std::uint32_t>> spread_;
  };
  // A registered phrase: its sources, and the text the service made for it in the current
  // locale (an error text or a pseudo-locale's form), which _interned points at.
  struct PhraseEntry {
    LocaleSources sources;
    mutable std::string made;
    // The message the last message look-up formatted for the current locale, kept while
    // `message_generation` is s_textsGeneration and the formatter's generation is unchanged.
    mutable MessageFormatter::Prepared* message = nullptr;
    mutable std::uint64_t message_generation = 0;
    mutable std::uint64_t formatter_generation = 0;
    mutable bool message_pseudo = false;
  };
  // What Resolve gives: the text, null or an error text; `unknown` when the phrase is not
  // registered (its error text names the phrase and is made by the caller); `keep` when the
  // result holds until s_textsGeneration changes.
  struct Resolved {
    std::optional<std::string_view> text;
    bool unknown = false;
    bool keep = true;
  };
  // An interned phrase's look-up result, valid while `generation` equals s_textsGeneration;
  // for a phrase that is not registered, `made` holds its error text (held, not pointed at:
  // interning another phrase may move it).
  struct InternedText {
    std::uint64_t generation = 0;
    std::optional<std::string_view> text;
    bool unknown = false;
    std::string made;
  };

  /// The pairs marked changed since the last delivery, in first-insertion order: runs of one
  /// phrase in locales of consecutive ids (a source registering a wide file's row makes one run
  /// of it), and for each phrase the set of locales marked, so that a pair is held once.
  class ChangedPairs {
   public:
    /// Pairs (phrase, first + 0), ..., (phrase, first + count - 1), in that order.
    struct Run {
      std::uint32_t phrase;   ///< position in phrases()
      LocaleNames::Id first;  ///< the first pair's locale
      std::uint32_t count;    ///< how many pairs
    };
    void insert(std::string_view phrase, LocaleNames::Id locale);
    bool empty() const { return runs_.empty(); }
    /// The pairs, handed over: the set still holds them (inserting one again changes nothing)
    /// until clear().
    std::vector<Run> take() { return std::move(runs_); }
    /// The phrases of the runs, by position.
    std::vector<std::string> phrases() const { return phrases_.keys(); }
    void clear();

   private:
    // The locales marked for one phrase: a short list while few, then bits over the ids' range
    // when they lie close together, else a hash set.
    class Marked {
     public:
      bool insert(LocaleNames::Id locale);  // false when marked already

     private:
      // Moves the bits to cover the ids low..high.
      void Rebase(LocaleNames::Id low, std::size_t high);
      static constexpr std::size_t kFew = 8;
      std::vector<LocaleNames::Id> few_;
      std::vector<std::uint64_t> bits_;  // bit (id - base_)
      LocaleNames::Id base_ = 0;
      std::size_t count_ = 0;
      std::unique_ptr<std::unordered_set<LocaleNames::Id>> spread_;
    };
    Source::OrderedTextMap<Marked> phrases_;
    std::size_t last_ = SIZE_MAX;  // the position of the phrase marked last
    std::vector<Run> runs_;
  };

  Locale currentLocale() const { return _currentLocale; }
  void currentLocale(const Locale& value);
  const Locale& defaultLocale() const { return _defaultLocale; }
  void defaultLocale(const Locale& value) { _defaultLocale = value; }

  bool SelectLocale(const Locale::TextView& localeName, bool useNeutralIfFailed, bool useDefaultIfFailed);
  void SetCurrentLocale(const Locale::TextView& locale, bool dontSave);
  void WriteLocaleToPrefs();
  bool LoadLocaleFromPrefs();
  bool DoDetectAndApplySystemLocale(bool useDefaultIfFailed);
  void SettleLocaleDatabase();
  void LoadLocalesDB();
  void Clear();
  bool IsEnabled(const Locale& locale) const;
  /// Recomputes the names the look-up walks for the current locale (itself, then its parents; for
  /// a pseudo-locale itself, then the default locale and its parents).
  void RefreshLookupChain() const;
  /// The names of the chain (RefreshLookupChain adds their ids).
  void RefreshLookupNames() const;
  /// The ids of the chain's names, found again (a name may have been added to the pool since).
  void RefreshLookupIds() const;

  void DoAddLocaleChangeListener(LocaleChangeDelegate::Listener action) { _localeChangeEvent.add(action); }
  void DoRemoveLocaleChangeListener(LocaleChangeDelegate::Listener action) {
    _localeChangeEvent.remove(action);
  }
  bool DoAddPhrase(std::string_view phrase);
  bool DoAddLocalizationSource(std::string_view phrase, std::string_view locale, ITranslationSource* source);
  bool DoRemoveLocalizationSource(std::string_view phrase, std::string_view locale,
                                  ITranslationSource* source);
  std::optional<std::string> DoGetPhraseTranslation(std::string_view phrase) const;
  void DoGetPhraseTranslation(std::string_view phrase, std::optional<std::string>& out) const;
  std::optional<std::string_view> DoGetPhraseTranslationView(std::string_view phrase) const;
  /// The look-up of `phrase` in the current locale: from _interned while no locale, registry or
  /// source change came since it was resolved, else walked (and kept).
  Resolved Resolve(std::string_view phrase) const;
  /// Walks the look-up chain for `entry`'s phrase; sets `keep` to whether the result may be kept
  /// until the next change (false when it was read through a source that does not report its
  /// changes).
  std::optional<std::string_view> Walk(std::string_view phrase, std::size_t hash, const PhraseEntry& entry,
                                       bool& keep) const;
  void DoGetPhrasePluralTranslation(std::string_view phrase, std::int64_t n,
                                    std::optional<std::string>& out) const;
  PluralCategory DoGetPluralCategory(std::int64_t n) const;
  /// The pseudo-locale named `name` when the scene enables it and the database has no locale of
  /// that name; else null.
  const Locale* EnabledPseudoLocale(const Locale::TextView& name) const;
  /// Writes `text`, found at step `step` of the look-up chain, into `out`: made into the current
  /// pseudo-locale's form when it came from the default locale's walk.
  void PutFound(std::size_t step, const std::string& text, std::optional<std::string>& out) const;
  /// Whether a text found at step `step` of the look-up chain is shown in a pseudo-locale's form.
  bool MadePseudo(std::size_t step) const { return _lookupPseudo && step > 0; }
  /// Makes the look-up chain current (see RefreshLookupChain); with `rules`, its plural rules too.
  void EnsureLookupChain(bool rules) const {
    // The chain depends only on the current record and the database, so it is computed once per
    // change of either (the service drops it when it sets the current locale; the name and
    // database checks catch other writes) rather than walking the database on every look-up.
    if (_lookupChain.empty() || _lookupDatabase != _localeDatabase.get() ||
        _lookupChain.front() != _currentLocale.Name())
      RefreshLookupChain();
    else if (_lookupNamesSize != _localeNames->size())
      RefreshLookupIds();
    if (rules && _lookupRules.size() != _lookupChain.size()) RefreshLookupRules();
  }
  /// Makes the plural rules of each name of the look-up chain.
  void RefreshLookupRules() const;
  void DoAddTranslationChangeListener(std::string_view phrase, TranslationChangeDelegate::Listener action);
  void DoRemoveTranslationChangeListener(std::string_view phrase, TranslationChangeDelegate::Listener action);
  void ProcessChangedTranslations();
  /// Every enabled package component of the loaded scenes whose object is active, in scene order.
  std::vector<ILocalizationServiceComponent*> FindServiceComponents() const;

  LocaleChangeDelegate _localeChangeEvent;
  std::unique_ptr<
      std::unordered_map<std::string, TranslationChangeDelegate, Source::TextHash, std::equal_to<>>>
      _translationChangeEvents;
  std::unique_ptr<ChangedPairs> _changedTranslations;
  // Every locale name the registry, the changed pairs and the look-up chain hold, once; shared
  // with the CSV sources that fill it (SharedLocaleNames). Never emptied: the changed pairs
  // outlive a Clear().
  std::shared_ptr<LocaleNames> _localeNames;
  // The sources the registry refers to by index, and each one's index (since the last Clear).
  std::vector<ITranslationSource*> _sources;
  std::unordered_map<ITranslationSource*, std::uint32_t> _sourceIndex;
  std::uint32_t SourceIndex(ITranslationSource* source);
  /// The id of `locale` in _localeNames, added when `add` (else npos when absent).
  LocaleNames::Id LocaleId(std::string_view locale, bool add);
  LocaleNames::Id _lastLocale = LocaleNames::npos;  // the id LocaleId gave last
  std::unique_ptr<Source::OrderedTextMap<PhraseEntry>> _translationSources;
  // The error texts of unregistered phrases handed out as views (each in a place of its own, so
  // that adding another does not move it); emptied when a phrase is added.
  mutable Source::OrderedTextMap<std::unique_ptr<std::string>> _unknownPhrases;
  // The one look-up cache: what the look-up of each registered phrase gave, with the generation
  // it was made in. An entry counts only while its generation equals s_textsGeneration, which
  // every change of what look-ups give (the current locale's chain, the registry, a source's
  // texts) increments; an entry is never removed. A PhraseId is the position of its phrase here,
  // checked against the phrase it is used with, so one made by another service is as good as any
  // other stale id.
  mutable Source::OrderedTextMap<InternedText> _interned;
  // Counts changes of what look-ups give: the current locale's chain, the registry, a source's
  // texts. Shared by every service, so a source needs no link to the one it registered with.
  static inline std::uint64_t s_textsGeneration = 1;
  std::shared_ptr<LocaleDatabase> _localeDatabase;
  // The current locale's name and its ancestors' names, in walk order (a null name ends it), and
  // the database it was computed with.
  mutable std::vector<std::optional<std::string>> _lookupChain;
  // The ids of the chain's names in _localeNames (npos for the null name that ends it).
  mutable std::vector<LocaleNames::Id> _lookupIds;
  mutable std::size_t _lookupNamesSize = 0;  // the pool's size when _lookupIds were found
  mutable const LocaleDatabase* _lookupDatabase = nullptr;
  // The current pseudo-locale when the chain was made for one: its steps after the first are the
  // default locale's walk.
  mutable const Locale* _lookupPseudo = nullptr;
  // The plural rules of each name of the chain, made on the first plural look-up after a change.
  mutable std::vector<std::shared_ptr<const PluralRules>> _lookupRules;
  // For each phrase with plural texts registered ("coins#few", or a source's numbered forms
  // "coins[1]"): which kinds were seen and the hashes of its "<phrase>#<category>" keys, so a
  // plural look-up skips categories no source has and hashes nothing but the phrase.
  struct PluralKeys {
    std::uint8_t categories = 0;  // bit c: some source registered "<phrase>#<category c>"
    bool numbered = false;        // some source registered "<phrase>[i]"
    std::array<std::size_t, kPluralCategoryNames.size()> hashes{};
    // Position of each "<phrase>#<category>" in _translationSources (phrases are never removed
    // from it but all together, and this index goes with them).
    std::array<std::size_t, kPluralCategoryNames.size()> positions{};
    // The text of each category from the source of each step of the look-up chain (null: none),
    // kept while `generation` equals s_textsGeneration.
    mutable std::uint64_t generation = 0;
    mutable std::vector<std::array<const std::string*, kPluralCategoryNames.size()>> texts;
  };
  /// Fills `keys.texts` for the current look-up chain.
  void ResolvePluralTexts(const PluralKeys& keys) const;
  /// Notes `key` in _pluralPhrases when it names a plural text.
  void NotePluralKey(std::string_view key);
  std::unique_ptr<Source::OrderedTextMap<PluralKeys>> _pluralPhrases;
  LocaleChangeDelegate _countChangeEvent;

  /// The message look-up (see TryGetPhraseMessage).
  bool DoTryGetPhraseMessage(std::string_view phrase, const MessageArgs& args,
                             std::optional<std::string>& out) const;
  /// The compiled message of `phrase` along `chain` from `first_step`, for `locale`. Null when
  /// the walk finds no source for it, or its text is null, not a message or does not parse
  /// (reported once). `keep` tells whether its source reports its text changes.
  MessageFormatter::Prepared* PrepareFound(std::string_view phrase, const LocaleSources& sources,
                                           const std::vector<std::optional<std::string>>& chain,
                                           std::size_t first_step, std::string_view locale, bool& keep,
                                           const std::string** pattern = nullptr) const;
  /// The default locale's name and its parents', the walk a bad message's stand-in is found on.
  std::vector<std::optional<std::string>> DefaultChain() const;
  /// The first source of `entry` along the look-up chain, with its step; null when none.
  ITranslationSource* FirstSource(const PhraseEntry& entry, std::size_t& step) const;
  /// Makes a snapshot of the current answers (main thread).
  std::shared_ptr<const PhraseSnapshot> MakeSnapshot() const;
  /// Makes and swaps in a new snapshot when the current one is out of date.
  void RefreshSnapshot() const;
  static inline std::mutex s_snapshotMutex;
  static inline std::shared_ptr<const PhraseSnapshot> s_snapshot;  // guarded by s_snapshotMutex
  static inline std::atomic<bool> s_snapshotWanted{false};
  // The thread the services run on (where a snapshot may be made at once).
  static inline std::atomic<std::thread::id> s_mainThread{};
  bool IsMessageSource(const ITranslationSource& source) const {
    return _icuMessages || source.IcuMessages();
  }
  // Some source that declares ICU messages registered since the last Clear().
  bool _anyMessageSource = false;
  mutable MessageFormatter _messages;
  // (phrase, locale, source) triples whose message was reported as not parsing.
  mutable std::unordered_map<std::string, bool, Source::TextHash, std::equal_to<>> _badMessages;
  mutable std::string _messageText;
};

/// Registers the service's component type with the engine's TypeRegistry.
void register_localization_service();

}  // namespace Brambleworks::Localization
