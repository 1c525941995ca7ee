#include "engine/field_types.h"

namespace skimlark {

void FieldTraits<Vec3>::read(Vec3& out, const json::Value& v, const FieldReadContext& ctx) {
  if (v.type() != json::Type::Array || v.size() != 3) ctx.fail("an array of three numbers [x, y, z]");
  // Read whole before `out` changes, each number checked to fit a float.
  float xyz[3];
  std::size_t i = 0;
  v.for_each_element([&](const json::Value& element) {
    FieldTraits<float>::read(xyz[i], element, ctx.element(i));
    ++i;
  });
  out = {xyz[0], xyz[1], xyz[2]};
}

}  // namespace skimlark
