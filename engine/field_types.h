#pragma once

// Scene-file field traits of the engine's small value types used by several components.

#include "engine/math.h"
#include "engine/schema.h"

namespace skimlark {

template <>
struct FieldTraits<Vec3> {
  static constexpr std::string_view kind = "vector";
  static constexpr bool reference = false;
  /// [x, y, z]: three numbers, each within the range of a float.
  static void read(Vec3& out, const json::Value& v, const FieldReadContext& ctx);
  static void write(Vec3 value, json::Writer out) { out.numbers({value.x, value.y, value.z}); }
};

}  // namespace skimlark
