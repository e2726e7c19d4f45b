/*
 * Plain value types with mostly inline arithmetic; the longer quaternion routines are defined in
 * Math.cpp. The types build on the scalar helpers: Vec3::Lerp clamps its t through Clamp01 and
 * Normalized tests against EPSILON. Quat takes its axes and Euler angles as Vec3 and rotates a
 * Vec3 by multiplication. Equality operators compare members exactly, while the Near overloads
 * accept a tolerance.
 */
#pragma once
// Small value types of the world: vectors, quaternions, colours.
// Y is up, +Z forward, +X right (left-handed). Euler angles are degrees,
// applied roll (Z), then pitch (X), then yaw (Y): rotation = yaw * pitch * roll.

#include <cmath>
#include <cstdint>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG2RAD = PI / 180.0f;
inline constexpr float RAD2DEG = 180.0f / PI;
inline constexpr float EPSILON = 1e-6f;

// Expects lo <= hi. A NaN v fails both tests and is returned as it is.
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Clamping t stops the result at the ends: from 10 to 20 with t = 1.5 this gives 20, where
// LerpUnclamped gives 25.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The tolerance is absolute, not relative. Near 1000, neighbouring floats are about 6e-5 apart, so
// the default eps accepts only equal values there.
inline bool Approximately(float a, float b, float eps = 1e-5f) { return std::fabs(a - b) <= eps; }
// Wraps an angle in degrees into [0, 360).
inline float WrapAngle(float degrees)
{
    // fmod keeps the sign of its first argument: -90 stays -90 here and becomes 270 below.
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f)
        r += 360.0f;
    // A tiny negative angle such as -1e-6 rounds to exactly 360 when 360 is added, which would
    // break the half-open range.
    return r >= 360.0f ? 0.0f : r;
}
// Signed shortest difference b - a in degrees, in (-180, 180].
inline float DeltaAngle(float a, float b)
{
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    float d = WrapAngle(b - a);
    return d > 180.0f ? d - 360.0f : d;
}
} // namespace Mathf

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    // Expects i from 0 to 2; there is no bounds check, and any value other than 0 or 1 selects z.
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Compare this with a squared limit: testing it against EPSILON, as LookRotation does, means a
    // length of 0.001.
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const
    {
        const float l = Length();
        // A vector too short to have a reliable direction becomes zero instead of being divided,
        // so callers can test the result for zero.
        return l > Mathf::EPSILON ? *this / l : Vec3{};
    }

    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of arguments sets the sign: Cross(Right(), Up()) is Forward(), and swapping them
    // gives its negative.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t)
    {
        t = Mathf::Clamp01(t);
        return a + (b - a) * t;
    }
    static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// Exact comparison is rarely what gameplay wants; this one allows float noise.
inline bool Near(Vec3 a, Vec3 b, float eps = 1e-4f)
{
    // Each axis is tested by itself, so points can be farther apart than eps and still pass when
    // they differ on several axes.
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vec4&) const = default;
};

struct Quat {
    // w = 1 makes a default Quat the identity rotation, not an all-zero value.
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {}; }
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Degrees; applied Z, then X, then Y.
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    // Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    // Clamps t to [0, 1] and takes the shorter arc. Expects unit quaternions, since the angle
    // comes from acos of their dot product.
    static Quat Slerp(Quat a, Quat b, float t);
    // Slerp without clamping t, so that a curve past 1 (or below 0) turns on
    // past `b` (or back past `a`), normalised.
    static Quat SlerpUnclamped(Quat a, Quat b, float t);
    // Unsigned angle in degrees, from 0 to 180, for unit quaternions.
    static float Angle(Quat a, Quat b);
    // For unit quaternions this is the cosine of half the angle between the rotations, up to sign;
    // Blend, Angle and Near rely on that.
    static constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const;
    // Negating the vector part gives the inverse only at unit length; normalise other quaternions
    // first.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;

    // a * b applies b first, then a, so the order matters. The product is not normalised, and
    // rounding in long chains slowly moves it off unit length.
    constexpr Quat operator*(Quat q) const
    {
        return {w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w,
                w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Expects a unit quaternion; any other length also distorts the vector.
    Vec3 operator*(Vec3 v) const;
    constexpr bool operator==(const Quat&) const = default;
};

// True when both rotate every vector the same way (q and -q included).
inline bool Near(Quat a, Quat b, float eps = 1e-4f) { return std::fabs(std::fabs(Quat::Dot(a, b)) - 1.0f) <= eps; }

struct Color {
    // Alpha starts at 1, so a default Color equals Black(), not Clear().
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    // Alpha takes part in the arithmetic and no channel is clamped: White() + White() has 2 in all
    // four.
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr bool operator==(const Color&) const = default;
    // Black to White at t = 1.5 gives 1.5 in r, g and b, while a stays 1.
    static constexpr Color LerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }
};

inline bool Near(Color a, Color b, float eps = 1e-4f)
{
    return std::fabs(a.r - b.r) <= eps && std::fabs(a.g - b.g) <= eps && std::fabs(a.b - b.b) <= eps &&
           std::fabs(a.a - b.a) <= eps;
}

} // namespace engine
