#pragma once

// The contracts of the package components that attach to the localization service.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "brambleworks/scene/i_service_component.h"

namespace Brambleworks::Localization {

class LocalizationService;

/// Marks a component that the localization service connects when it is registered and
/// disconnects when it is unregistered: translation sources and component localizers.
class ILocalizationServiceComponent : public Common::Service::IServiceComponent<LocalizationService> {};

/// The service's view of a translation source.
class ITranslationSource : public ILocalizationServiceComponent {
 public:
  /// The source's text for `phrase` in the locale named `language`, or null when it has none.
  /// The text stays valid until the source's texts change.
  virtual const std::string* GetTranslation(std::string_view phrase, std::string_view language) const = 0;
  /// The same, given the phrase's hash (Source::TextHash) that the service already computed, so
  /// a source indexed by that hash need not hash the phrase again.
  virtual const std::string* GetTranslationHashed(std::string_view phrase, std::size_t phrase_hash,
                                                  std::string_view language) const {
    (void)phrase_hash;
    return GetTranslation(phrase, language);
  }
  /// Whether the source calls LocalizationService::SourceTextsChanged() whenever a text it has
  /// returned may change or move. The service keeps the texts it resolved through such a source
  /// until then; it reads the others' texts again on every look-up.
  virtual bool ReportsTextChanges() const { return false; }
  /// Whether the source's texts are ICU messages, formatted with a message look-up's arguments.
  virtual bool IcuMessages() const { return false; }
  /// The source's own pick of `phrase`'s text for the count `n` in `language`, for sources whose
  /// files say how a count picks a form (a PO catalogue's Plural-Forms); null leaves the pick to
  /// the service's plural categories.
  virtual const std::string* GetPluralTranslation(std::string_view phrase, std::string_view language,
                                                  std::int64_t n) const {
    (void)phrase, (void)language, (void)n;
    return nullptr;
  }
};

}  // namespace Brambleworks::Localization
