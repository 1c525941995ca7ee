/*
 * Stores a Locale in JSON as its name or null; its other attributes are not saved.
 */
#include "brambleworks/scene/locale_field.h"

namespace skimlark {

using Brambleworks::Localization::Locale;

void FieldTraits<Locale>::read(Locale& out, const json::Value& v, const FieldReadContext& ctx) {
  if (v.is_null()) {
    out = Locale();
    return;
  }
  auto name = v.string();
  if (!name) ctx.fail("a locale name (string) or null");
  // Builds a new Locale, so nothing of the field's earlier value survives.
  out = Locale(std::string(*name), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, false);
}

void FieldTraits<Locale>::write(const Locale& value, json::Writer out) {
  if (!value.Name()) return out.null();
  out.string(*value.Name());
}

}  // namespace skimlark
