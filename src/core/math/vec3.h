// Vec3: the three-float position and direction of the left-handed, y-up world frame.
#pragma once

namespace vexa {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float length() const;
    float lengthSquared() const { return x * x + y * y + z * z; }
    // The unit vector of the same direction; a zero vector stays zero (no division, no NaN).
    Vec3 normalized() const;
};

constexpr Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

}  // namespace vexa
