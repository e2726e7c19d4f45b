/*
 * Builds, blends and takes apart rotations held as quaternions. Euler composes three AngleAxis
 * turns, and EulerAngles recovers angles from such a product. LookRotation makes three
 * perpendicular unit axes and FromBasis turns them into a quaternion. Both slerps share Blend and
 * differ in clamping t and in normalising the arc.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace engine {

Quat Quat::AngleAxis(float degrees, Vec3 axis)
{
    const Vec3 n = axis.Normalized();
    // A quaternion stores half the angle: 90 degrees about Y gives (0, 0.707, 0, 0.707).
    const float half = degrees * Mathf::DEG2RAD * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(Vec3 d)
{
    const Quat qx = AngleAxis(d.x, Vec3::Right());
    const Quat qy = AngleAxis(d.y, Vec3::Up());
    const Quat qz = AngleAxis(d.z, Vec3::Forward());
    return qy * qx * qz;
}

namespace {

Quat FromBasis(Vec3 right, Vec3 up, Vec3 forward)
{
    // Columns of the rotation matrix are the images of +X, +Y and +Z.
    const float m00 = right.x, m01 = up.x, m02 = forward.x;
    const float m10 = right.y, m11 = up.y, m12 = forward.y;
    const float m20 = right.z, m21 = up.z, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    // The trace equals 4w² - 1, so a positive one means |w| is above 0.5 and can be the divisor.
    // Otherwise the largest diagonal element picks the largest of x, y and z, which keeps s away
    // from zero. The identity has trace 3, so s is 4 and w is 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

} // namespace

Quat Quat::LookRotation(Vec3 forward, Vec3 up)
{
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < Mathf::EPSILON)
        return Identity();
    Vec3 r = Vec3::Cross(up, f);
    if (r.SqrLength() < Mathf::EPSILON) {
        // Looking straight along `up`: any right vector will do; keep it stable.
        r = Vec3::Cross(std::fabs(f.x) < 0.9f ? Vec3::Right() : Vec3::Forward(), f);
        r = Vec3::Cross(f, r);
    }
    r = r.Normalized();
    // f and r are perpendicular unit vectors, so u already has length 1.
    const Vec3 u = Vec3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quat Quat::Normalized() const
{
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < Mathf::EPSILON)
        return Identity();
    return {x / l, y / l, z / l, w / l};
}

namespace {
// Both slerps: nearly equal orientations blend linearly (normalised), the
// others along the arc, normalised when `normaliseArc`.
Quat Blend(Quat a, Quat b, float t, bool normaliseArc)
{
    float d = Quat::Dot(a, b);
    // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Close to 1, sin(theta) nears zero and the weights below would lose precision. This also
    // catches a dot rounded above 1, for which acos gives NaN.
    if (d > 0.9995f) {
        const Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    const Quat r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    return normaliseArc ? r.Normalized() : r;
}
} // namespace

Quat Quat::Slerp(Quat a, Quat b, float t) { return Blend(a, b, Mathf::Clamp01(t), false); }

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) { return Blend(a, b, t, true); }

float Quat::Angle(Quat a, Quat b)
{
    // The absolute value treats q and -q as equal, and the minimum keeps rounding from pushing
    // acos out of its domain.
    const float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    return 2.0f * std::acos(d) * Mathf::RAD2DEG;
}

Vec3 Quat::EulerAngles() const
{
    const float m12 = 2.0f * (y * z - w * x);
    const float sinPitch = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float pitch, yaw, roll;
    // Yaw and roll now turn about the same axis, so only their combination is known: pitch 90, yaw
    // 50, roll 20 comes back as 90, 30, 0.
    if (std::fabs(sinPitch) > 0.99999f) {
        // Gimbal lock: fold the roll into the yaw.
        pitch = std::copysign(90.0f, sinPitch);
        const float m20 = 2.0f * (x * z - w * y);
        const float m00 = 1.0f - 2.0f * (y * y + z * z);
        yaw = std::atan2(-m20, m00) * Mathf::RAD2DEG;
        roll = 0.0f;
    } else {
        pitch = std::asin(sinPitch) * Mathf::RAD2DEG;
        const float m02 = 2.0f * (x * z + w * y);
        const float m22 = 1.0f - 2.0f * (x * x + y * y);
        const float m10 = 2.0f * (x * y + w * z);
        const float m11 = 1.0f - 2.0f * (x * x + z * z);
        yaw = std::atan2(m02, m22) * Mathf::RAD2DEG;
        roll = std::atan2(m10, m11) * Mathf::RAD2DEG;
    }
    return {Mathf::WrapAngle(pitch), Mathf::WrapAngle(yaw), Mathf::WrapAngle(roll)};
}

Vec3 Quat::operator*(Vec3 v) const
{
    const Vec3 u{x, y, z};
    // For a unit quaternion this equals q * v * inverse(q), with two cross products in place of
    // two quaternion products.
    const Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * w + Vec3::Cross(u, t);
}

} // namespace engine
