#pragma once

// Helpers of the localization demo: a button that requests its locale, and a line that says
// which locale is shown and, when a request fell back, through which locale.

#include <string>
#include <string_view>

#include "brambleworks/scene/bramble_behaviour.h"
#include "engine/schema.h"

namespace Brambleworks::Localization {

/// A component whose method SwitchLocale (a button's click) requests its locale.
class LocaleSwitcher : public Common::BrambleBehaviour {
 public:
  /// The locale to request (a name or English name the service's database knows).
  std::string _locale;

  /// Requests `_locale` through the service's static CurrentLocale write.
  void Apply();

  static void describe(skimlark::SchemaBuilder<LocaleSwitcher>& s);
};

/// Writes its object's label: the current locale's name, and, when the last request fell back
/// to the requested locale's parent, the locale asked for. The wording comes from the phrases
/// "locale-shown" and "locale-parent" ({0} the locale shown, {1} the one asked for).
class LocaleStatus : public Common::BrambleBehaviour {
 public:
  /// Notes a request (by a switcher or a script) so that its fallback can be told.
  void Requested(std::string_view locale);
  /// Tells every status line of `scene` about a request.
  static void Tell(skimlark::Scene& scene, std::string_view locale);

  void on_frame() override;
  bool runs_in_edit_mode() const override { return true; }

  static void describe(skimlark::SchemaBuilder<LocaleStatus>& s);

 private:
  std::string requested_;
  // What the label was last written from, so that it is rewritten only on a change.
  std::string written_for_;
};

}  // namespace Brambleworks::Localization
