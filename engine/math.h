#pragma once

namespace skimlark {

/// A 3D vector of floats; positions in scene units, velocities in units per second.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  constexpr Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  friend constexpr bool operator==(Vec3, Vec3) = default;
};

/// A rotation as a row-major 3x3 matrix; built from Euler angles in degrees (applied z, then x, then y,
/// the usual game-engine order).
struct Mat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  /// The rotation of Euler angles in degrees.
  static Mat3 from_euler_degrees(Vec3 euler);
  /// This rotation applied to `v`.
  constexpr Vec3 apply(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  /// The inverse rotation (a rotation matrix is orthonormal).
  Mat3 transposed() const;
  /// The rotation `a` after `b` (a * b).
  friend Mat3 operator*(const Mat3& a, const Mat3& b);
};

}  // namespace skimlark
