#include "engine/field_types.h"

namespace engine {

void FieldTraits<Vec3>::read(Vec3& out, const json::Value& v, const FieldReadContext& ctx) {
  if (v.type() != json::Type::Array || v.size() != 3) ctx.fail("a vector [x, y, z]");
  float* parts[] = {&out.x, &out.y, &out.z};
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = v.at(i).number();
    if (!n) ctx.element(i).fail("a number");
    *parts[i] = static_cast<float>(*n);
  }
}

}  // namespace engine
