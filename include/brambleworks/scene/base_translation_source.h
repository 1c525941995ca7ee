#pragma once

// Translation sources: scene components that hold texts (phrase -> locale -> text) and register
// every pair with the localization service while they are enabled and connected.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>

#include "brambleworks/core/translation_table.h"
#include "brambleworks/scene/bramble_behaviour.h"
#include "brambleworks/scene/service_component.h"

namespace Brambleworks::Localization::Source {

/// The connection logic shared by every source; derived classes fill `translations`.
class BaseTranslationSource : public Common::BrambleBehaviour, public ITranslationSource {
 public:
  /// The live phrase table.
  const TranslationTable& translations() const { return _translations; }
  /// Calls on_phrase(phrase) for every phrase, then on_text(locale, text) for each of its texts,
  /// in table order. Sources that keep their texts elsewhere than the phrase table walk their own.
  virtual void WalkTexts(
      const std::function<void(std::string_view phrase)>& on_phrase,
      const std::function<void(std::string_view locale, std::string_view text)>& on_text) const;

  skimlark::Component& mono() override { return *this; }
  /// Every edit of the source's texts goes through TextsChanged() (see EditTranslations).
  bool ReportsTextChanges() const override { return true; }
  bool IcuMessages() const override { return _icuMessages; }

  /// Creates the connected-flag map and the table when missing (both are values here, so this
  /// has nothing to create; derived classes extend it).
  virtual void Init() {}

  /// The text stored for exactly (phrase, locale), or null.
  const std::string* GetTranslation(std::string_view phrase, std::string_view locale) const override;
  const std::string* GetTranslationHashed(std::string_view phrase, std::size_t phrase_hash,
                                          std::string_view locale) const override;

  void on_create() override;
  void on_enable() override;
  void on_disable() override;
  /// Editor reset: empties the table (and stays connected).
  void on_reset() override;
  bool runs_in_edit_mode() const override { return true; }

 protected:
  /// The service the source connects to.
  using ServiceKey = Common::Service::ServiceKey<LocalizationService>;
  bool IsConnectedTo(const ServiceKey& service) override;
  void ConnectTo(const ServiceKey& service) override;
  void DisconnectFrom(const ServiceKey& service) override;

  /// Registers every pair with the service when the component is ready and the service is
  /// registered (re-registering when already connected). Returns whether it ran.
  bool ConnectLocalization();
  /// Unregisters every pair under the same conditions. Returns whether it ran.
  bool DisconnectLocalization();
  /// Whether the source is connected to the service.
  bool IsConnectedLocalization() const;
  /// Whether connecting or disconnecting may run: the object is in the main stage, the
  /// component is enabled and the service is registered.
  bool CanReachLocalization() const;
  /// Calls f(phrase, locale) for every pair, in table order.
  void ForEachPair(const std::function<void(std::string_view phrase, std::string_view locale)>& f) const;

  /// The phrase table, to be edited at once: the service is told first that the texts it read
  /// from this source may change or move, so its next look-up reads them again.
  TranslationTable& EditTranslations() {
    TextsChanged();
    return _translations;
  }
  /// Tells the service that this source's texts changed (derived classes that keep their texts
  /// elsewhere call it on each change).
  void TextsChanged() const;

  bool _readyToConnect = false;
  std::map<std::type_index, bool> _connected;

 public:
  /// The texts are ICU messages (saved with the scene).
  bool _icuMessages = false;

 private:
  TranslationTable _translations;
};

}  // namespace Brambleworks::Localization::Source
