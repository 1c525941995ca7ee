#include "engine/math.h"

#include <cmath>
#include <numbers>

namespace skimlark {

namespace {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

Mat3 about_x(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return Mat3{{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

Mat3 about_y(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return Mat3{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Mat3 about_z(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return Mat3{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

}  // namespace

Mat3 Mat3::from_euler_degrees(Vec3 euler) {
  // Most objects are not rotated at all, and each angle costs a sine and a cosine.
  if (euler.x == 0.0f && euler.y == 0.0f && euler.z == 0.0f) return Mat3{};
  // Column vectors: the rightmost factor applies first, so z, then x, then y.
  return about_y(euler.y * kRadiansPerDegree) * about_x(euler.x * kRadiansPerDegree) *
         about_z(euler.z * kRadiansPerDegree);
}

Mat3 operator*(const Mat3& a, const Mat3& b) {
  Mat3 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
  return out;
}

Mat3 Mat3::transposed() const {
  Mat3 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = m[c][r];
  return out;
}

}  // namespace skimlark
