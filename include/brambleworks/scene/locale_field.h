#pragma once

// How scene files store the package's value types: a Locale by its name (it comes back as a
// name-only record that the service refills from its database), the database preset by name.

#include "brambleworks/core/locale.h"
#include "brambleworks/scene/localization_service.h"
#include "engine/schema.h"

namespace skimlark {

/// A Locale scene field, saved by its name.
template <>
struct FieldTraits<Brambleworks::Localization::Locale> {
  static constexpr std::string_view kind = "locale";  ///< the field kind the schema shows
  static constexpr bool reference = false;            ///< a value, not a reference
  /// A locale name (string) or null.
  static void read(Brambleworks::Localization::Locale& out, const json::Value& v,
                   const FieldReadContext& ctx);
  /// The name, or null.
  static void write(const Brambleworks::Localization::Locale& value, json::Writer out);
};

/// The database presets by their names in scene files.
template <>
struct EnumNames<Brambleworks::Localization::LocalizationService::DatabasePreset> {
  using Preset = Brambleworks::Localization::LocalizationService::DatabasePreset;  ///< the enum
  /// Each name and its preset.
  static constexpr std::array<std::pair<std::string_view, Preset>, 4> values{
      {{"None", Preset::None},
       {"Languages", Preset::Languages},
       {"Locales", Preset::Locales},
       {"Custom", Preset::Custom}}};
};

}  // namespace skimlark
