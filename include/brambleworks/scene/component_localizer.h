#pragma once

// Component localizers: small components beside one widget or audio source that bring it in line
// with the current locale. The bases hold the connection logic; the concrete classes
// (localizers.h) say what an update does.

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "brambleworks/core/message_format.h"
#include "brambleworks/core/plural_rules.h"
#include "brambleworks/scene/bramble_behaviour.h"
#include "brambleworks/scene/localization_service.h"
#include "brambleworks/scene/service_component.h"
#include "engine/component.h"
#include "engine/schema.h"

namespace Brambleworks::Localization {

/// One named argument of a phrased localizer's message, as scene files save it:
/// {"name": "player", "value": "Ada"}, a number as the value, or {"date": milliseconds} for an
/// instant. The record owns its text, so copies of it stay valid.
struct LocalizerArgument {
  /// The argument's name in the message ("player" for {player}).
  std::string name;

  /// The value, a text one viewing this record's own copy.
  MessageValue value() const {
    return _value.kind() == MessageValue::Kind::Text ? MessageValue(std::string_view(_text)) : _value;
  }
  /// Sets the value; a text is copied.
  void value(MessageValue v) {
    _text.assign(v.kind() == MessageValue::Kind::Text ? v.text() : std::string_view());
    _value = v.kind() == MessageValue::Kind::Text ? MessageValue(std::string_view()) : v;
  }

 private:
  MessageValue _value = 0;
  std::string _text;
};

/// Drives the component of type CT on the same object; LT is the concrete localizer.
template <class LT, class CT>
class ComponentLocalizer : public Common::BrambleBehaviour, public ILocalizationServiceComponent {
 public:
  skimlark::Component& mono() override { return *this; }

  /// Finds the driven component on the same object when it is not set yet.
  virtual void Init() {
    if (!_component) _component = this->object().template get_component<CT>();
  }
  /// Brings the driven component in line with the current locale.
  virtual void UpdateComponent() = 0;

  /// Re-registers the listeners (no refresh) when ready and the service is registered.
  void Reconnect() {
    if (!_readyToConnect || !LocalizationService::IsReady()) return;
    UnregisterFromLocalization();
    RegisterToLocalization();
    _connected[typeid(LocalizationService)] = true;
  }

  void on_create() override { Init(); }
  void on_enable() override {
    _readyToConnect = true;
    this->template Connect<LocalizationService>();
  }
  void on_disable() override {
    this->template Disconnect<LocalizationService>();
    _readyToConnect = false;
  }
  bool runs_in_edit_mode() const override { return true; }

  /// The driven component, or null when the object has none.
  CT* component() const { return _component.get(); }

  /// Locale-change listener: refreshes; the update reads the current locale itself.
  virtual void OnLocaleChange(const Locale& /*locale*/) { UpdateComponent(); }

 protected:
  /// The service the localizer connects to.
  using ServiceKey = Common::Service::ServiceKey<LocalizationService>;

  bool IsConnectedTo(const ServiceKey& service) override {
    auto it = _connected.find(service.type);
    return it != _connected.end() && it->second;
  }
  void ConnectTo(const ServiceKey& service) override {
    if (service.type != typeid(LocalizationService)) return;
    if (!_readyToConnect || !service.is_ready()) return;
    if (IsConnectedTo(service)) DisconnectFrom(service);
    RegisterToLocalization();
    _connected[service.type] = true;
    UpdateComponent();
  }
  void DisconnectFrom(const ServiceKey& service) override {
    if (service.type != typeid(LocalizationService)) return;
    if (!_readyToConnect || !service.is_ready()) return;
    UnregisterFromLocalization();
    _connected[service.type] = false;
  }

  /// Adds the localizer's listeners to the service (its locale-change listener here).
  virtual void RegisterToLocalization() {
    LocalizationService::AddLocaleChangeListener(
        LocalizationService::LocaleChangeDelegate::Listener::bind<&ComponentLocalizer::OnLocaleChange>(this));
  }
  /// Removes what RegisterToLocalization added.
  virtual void UnregisterFromLocalization() {
    LocalizationService::RemoveLocaleChangeListener(
        LocalizationService::LocaleChangeDelegate::Listener::bind<&ComponentLocalizer::OnLocaleChange>(this));
  }
  /// Whether the localizer is connected to the service.
  bool IsConnectedLocalization() { return IsConnectedTo(ServiceKey::template of<LocalizationService>()); }

  skimlark::ComponentRef<CT> _component;
  bool _readyToConnect = false;
  std::map<std::type_index, bool> _connected;
};

/// A localizer that shows the translation of one phrase.
template <class LT, class CT>
class PhrasedComponentLocalizer : public ComponentLocalizer<LT, CT> {
  using Base = ComponentLocalizer<LT, CT>;
  using TranslationListener = LocalizationService::TranslationChangeDelegate::Listener;

 public:
  /// The phrase key the localizer shows (phrase_key.h: with its context).
  const std::string& phrase() const { return _phrase; }
  /// Sets the phrase; when connected, moves the translation listener to it and refreshes.
  void phrase(const std::optional<std::string>& value) {
    this->Init();
    bool connected = this->IsConnectedLocalization();
    // The listener registered at connection belongs to the old phrase: move it, so a later
    // change of the old phrase does not put its text on this widget.
    if (connected) LocalizationService::RemoveTranslationChangeListener(_phrase, Listener());
    _phrase = value.value_or("");
    if (connected) {
      LocalizationService::AddTranslationChangeListener(_phrase, Listener());
      UpdateComponent();
    }
  }
  /// The last text received: the translation, null, or an error text.
  const std::optional<std::string>& translation() const { return _translation; }

  /// The count the text is shown for, or none for the plain phrase.
  std::optional<int> count() const { return _hasCount ? std::optional<int>(_count) : std::nullopt; }
  /// Shows the phrase's text for the count `n` (its plural form, with "{0}" written as `n` the
  /// current locale's way), or the plain phrase for none. When connected, the widget changes at
  /// the service's next frame step, like a locale change.
  void count(std::optional<int> n) {
    _hasCount = n.has_value();
    _count = n.value_or(0);
    if (this->IsConnectedLocalization()) LocalizationService::AddCountChange(CountListener());
  }

  /// Sets the argument `name` of the phrase's text, used when the text is an ICU message (a
  /// counted text also gets its count as "count" and "0"); a text value is copied. When
  /// connected, the widget changes at the service's next frame step, like a count.
  void argument(std::string_view name, MessageValue value) {
    auto it = std::find_if(_arguments.begin(), _arguments.end(),
                           [&](const LocalizerArgument& a) { return a.name == name; });
    if (it == _arguments.end()) {
      it = _arguments.insert(_arguments.end(), LocalizerArgument());
      it->name = name;
    }
    it->value(value);
    if (this->IsConnectedLocalization()) LocalizationService::AddCountChange(CountListener());
  }
  /// Removes every argument.
  void clearArguments() {
    _arguments.clear();
    if (this->IsConnectedLocalization()) LocalizationService::AddCountChange(CountListener());
  }
  /// The arguments a message is formatted with (views of this localizer's own copies); of two
  /// arguments of one name, the later one.
  MessageArgs messageArguments() const {
    MessageArgs args;
    for (const LocalizerArgument& a : _arguments) args.set(a.name, a.value());
    if (_hasCount) args.set("count", _count).set("0", _count);
    return args;
  }

  /// Looks the phrase up (for the count when it has one) and puts the text on the widget.
  void UpdateComponent() final {
    if (LocalizationService::UsesMessages() &&
        LocalizationService::TryGetPhraseMessage(_phrase, messageArguments(), _translation))
      return UpdatePhrasedComponent();
    if (_hasCount) {
      LocalizationService::GetPhrasePluralTranslation(_phrase, _count, _translation);
      if (_translation)
        SubstituteCount(*_translation, LocalizationService::CurrentLocale().Name().value_or(""), _count);
    } else {
      LocalizationService::GetPhraseTranslation(_phrase, _phraseId, _translation);
    }
    UpdatePhrasedComponent();
  }
  /// Puts `_translation` on the driven component.
  virtual void UpdatePhrasedComponent() = 0;

  /// Translation-change listener of the phrase: shows the delivered text.
  virtual void OnTranslationChange(const std::string& /*phrase*/, const Locale& /*locale*/,
                                   const std::optional<std::string>& translation) {
    // A counted text depends on the count as well, a message on its arguments: look it up again.
    if (_hasCount || LocalizationService::UsesMessages()) return UpdateComponent();
    _translation = translation;
    UpdatePhrasedComponent();
  }

  /// The scene fields of every phrased localizer. A localizer with fields of its own describes
  /// them after these: `static void describe(skimlark::SchemaBuilder<Mine>& s) {
  /// PhrasedComponentLocalizer::describe(s); s.field("_shout", &Mine::_shout); }`.
  template <class T>
  static void describe(skimlark::SchemaBuilder<T>& s) {
    s.field("_phrase", &T::_phrase);
    s.field("_hasCount", &T::_hasCount);
    s.field("_count", &T::_count);
    s.field("_arguments", &T::_arguments);
  }

  std::string _phrase;
  /// Whether the text is shown for `_count` (saved with the scene).
  bool _hasCount = false;
  int _count = 0;
  /// The named arguments of a message text (saved with the scene; see argument()).
  std::vector<LocalizerArgument> _arguments;

 protected:
  /// Adds the locale-change listener and the phrase's translation listener.
  void RegisterToLocalization() override {
    LocalizationService::AddLocaleChangeListener(
        LocalizationService::LocaleChangeDelegate::Listener::bind<&Base::OnLocaleChange>(this));
    LocalizationService::AddTranslationChangeListener(_phrase, Listener());
  }
  /// Removes what RegisterToLocalization added, and a count change not delivered yet.
  void UnregisterFromLocalization() override {
    LocalizationService::RemoveLocaleChangeListener(
        LocalizationService::LocaleChangeDelegate::Listener::bind<&Base::OnLocaleChange>(this));
    LocalizationService::RemoveTranslationChangeListener(_phrase, Listener());
    LocalizationService::RemoveCountChange(CountListener());
  }

  std::optional<std::string> _translation;

 private:
  // Where the service interned `_phrase`, set at the first look-up (when the localizer connects).
  LocalizationService::PhraseId _phraseId;
  TranslationListener Listener() {
    return TranslationListener::bind<&PhrasedComponentLocalizer::OnTranslationChange>(this);
  }
  void OnCountChange(const Locale& /*locale*/) { UpdateComponent(); }
  LocalizationService::LocaleChangeDelegate::Listener CountListener() {
    return LocalizationService::LocaleChangeDelegate::Listener::bind<
        &PhrasedComponentLocalizer::OnCountChange>(this);
  }
};

/// What a phrased localizer shows, as coverage reports read it: its phrase (a key with its
/// context, see phrase_key.h) and whether it shows it for a count.
struct PhraseUse {
  std::string phrase;
  bool counted = false;
};
/// Reads the use of one localizer type from a component; none when it is not of that type.
using PhraseUseReader = std::optional<PhraseUse> (*)(const skimlark::Component&);
/// The readers of every phrased localizer type registered (register_phrased_localizer).
const std::vector<PhraseUseReader>& PhraseUseReaders();
/// Adds a reader; the first reader that knows a component reads it.
void AddPhraseUseReader(PhraseUseReader reader);

/// Registers the phrased localizer T (a PhrasedComponentLocalizer<T, Widget> or a class derived
/// from one) under `name`, in one call: scene files create it by that name with its fields
/// (T::describe: "_phrase", "_hasCount", "_count" and whatever T adds), and coverage reports
/// count the phrases it shows.
template <class T>
void register_phrased_localizer(std::string_view name) {
  skimlark::register_component<T>(name);
  AddPhraseUseReader([](const skimlark::Component& c) -> std::optional<PhraseUse> {
    const T* localizer = dynamic_cast<const T*>(&c);
    if (!localizer) return std::nullopt;
    return PhraseUse{localizer->phrase(), localizer->count().has_value()};
  });
}

}  // namespace Brambleworks::Localization

namespace skimlark {
/// A localizer's named argument in scene files: {"name": "...", "value": number or string} or
/// {"name": "...", "value": {"date": milliseconds since 1970 UTC}}.
template <>
struct FieldTraits<Brambleworks::Localization::LocalizerArgument> {
  static constexpr std::string_view kind = "message argument";  ///< the field kind the schema shows
  static constexpr bool reference = false;                      ///< a value, not a reference
  /// The record; fails at the member that is missing or malformed.
  static void read(Brambleworks::Localization::LocalizerArgument& out, const json::Value& v,
                   const FieldReadContext& ctx);
  /// The record, its value as it was set.
  static void write(const Brambleworks::Localization::LocalizerArgument& value, json::Writer out);
};
}  // namespace skimlark

namespace Brambleworks::Localization {

/// One saved entry of an asset map: a locale name and the asset for it.
template <class T>
class LocalizedAssetData {
 public:
  LocalizedAssetData() = default;
  /// The asset `data` for the locale `locale`.
  LocalizedAssetData(std::string locale, T data) : _locale(std::move(locale)), _data(std::move(data)) {}
  /// The locale's name.
  const std::string& locale() const { return _locale; }
  /// The asset.
  const T& data() const { return _data; }

  std::string _locale;
  T _data{};
};

/// A localizer that picks an asset by the exact name of the current locale.
template <class LT, class CT, class AT, class LAD>
class AssetMapComponentLocalizer : public ComponentLocalizer<LT, CT> {
 public:
  /// Builds the map from the list: entries in list order, a later one for the same locale wins;
  /// names as typed (no case folding, no English names, no parents).
  void Init() override {
    ComponentLocalizer<LT, CT>::Init();
    _assets.clear();
    for (const LAD& entry : _assetList)
      if (!entry.locale().empty()) _assets[entry.locale()] = entry.data();
  }
  /// Puts the current locale's asset, else the default asset, on the driven component.
  void UpdateComponent() override {
    if (!this->component()) return;
    const std::optional<std::string> name(LocalizationService::CurrentLocale().Name());
    if (!name || name->empty()) return;
    auto it = _assets.find(*name);
    bool present = it != _assets.end() && !it->second.name.empty();
    Assign(*this->component(), present ? it->second : _defaultAsset);
  }

  AT _defaultAsset;
  std::vector<LAD> _assetList;

 protected:
  /// Puts `asset` on the driven component.
  virtual void Assign(CT& component, const AT& asset) = 0;

  std::unordered_map<std::string, AT> _assets;
};

}  // namespace Brambleworks::Localization
