/*
 * Rotates vectors, turns flat input into ground directions and draws random numbers from ranges.
 * The integer draws on a Vec2 start from the float draw and differ only in how they drop the
 * fraction.
 */
#include "game/util/VectorExtensions.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

using engine::Vec2;
using engine::Vec3;

float VectorExtensions::GetFloatBetween(Vec2 range) { return engine::Random::Range(range.x, range.y); }

int VectorExtensions::RoundHalfToEven(float value)
{
    const float lower = std::floor(value);
    const float fraction = value - lower;
    long long whole = static_cast<long long>(lower);
    // Floor makes the fraction non-negative, so -2.5 splits into -3 and 0.5 and steps up to -2.
    // The test is != 0 because an odd negative number leaves -1.
    if (fraction > 0.5f || (fraction == 0.5f && (whole % 2 != 0)))
        ++whole;
    return static_cast<int>(whole);
}

// The end values get half a share: for (0, 3), 0 and 3 come up about one time in six, 1 and 2 one
// in three.
int VectorExtensions::GetIntBetween(Vec2 range) { return RoundHalfToEven(GetFloatBetween(range)); }

int VectorExtensions::GetRandomElementInt(Vec2 range) { return static_cast<int>(std::trunc(GetFloatBetween(range))); }

int VectorExtensions::GetRandomElementInt(Vec2Int range) { return engine::Random::Range(range.x, range.y); }

Vec3 VectorExtensions::RotateAroundX(Vec3 v, float angle)
{
    const float c = std::cos(angle * DEG_TO_RAD), s = std::sin(angle * DEG_TO_RAD);
    return {v.x, v.y * c - v.z * s, v.z * c + v.y * s};
}

Vec3 VectorExtensions::RotateAroundY(Vec3 v, float angle)
{
    const float c = std::cos(angle * DEG_TO_RAD), s = std::sin(angle * DEG_TO_RAD);
    // A positive angle turns +X toward +Z: (1, 0, 0) at 90 gives (0, 0, 1).
    // RotateAroundNormalRodrigues about (0, 1, 0) turns it to (0, 0, -1), so the two are not
    // interchangeable.
    return {v.x * c - v.z * s, v.y, v.z * c + v.x * s};
}

Vec3 VectorExtensions::RotateAroundZ(Vec3 v, float angle)
{
    const float c = std::cos(angle * DEG_TO_RAD), s = std::sin(angle * DEG_TO_RAD);
    return {v.x * c - v.y * s, v.y * c + v.x * s, v.z};
}

Vec2 VectorExtensions::Rotate(Vec2 v, float angle)
{
    const float c = std::cos(angle * DEG_TO_RAD), s = std::sin(angle * DEG_TO_RAD);
    return {v.x * c - v.y * s, v.y * c + v.x * s};
}

Vec3 VectorExtensions::Rotate(Vec3 v, Vec3 angles)
{
    // The order matters: (0, 1, 0) with angles (90, 90, 0) becomes (0, 0, 1), then (-1, 0, 0); Y
    // before X would end at (0, 0, 1).
    return RotateAroundZ(RotateAroundY(RotateAroundX(v, angles.x), angles.y), angles.z);
}

Vec3 VectorExtensions::RandomizeLookDirection(Vec3 fixedDirection, float angle)
{
    return RotateAroundY(fixedDirection, engine::Random::Range(-angle, angle));
}

Vec3 VectorExtensions::RotatePointAroundPivot(Vec3 v, Vec3 pivot, Vec3 angles)
{
    return pivot + engine::Quat::Euler(angles) * (v - pivot);
}

Vec3 VectorExtensions::RotateAroundNormalRodrigues(Vec3 v, Vec3 normal, float angle)
{
    const float length = normal.Length();
    const Vec3 n = length > MIN_NORMAL_LENGTH ? normal * (1.0f / length) : Vec3{};
    const float c = std::cos(angle * DEG_TO_RAD), s = std::sin(angle * DEG_TO_RAD);
    // The part of v along n keeps c + (1 - c) = 1 of its length, so only the part across n turns.
    return v * c + Vec3::Cross(n, v) * s + n * (Vec3::Dot(n, v) * (1.0f - c));
}

Vec3 VectorExtensions::ChangeXYInputToXZ(Vec2 inputDirection, Vec3 forward, Vec3 right)
{
    // Flattening shortens a tilted direction: a forward pitched down 60 degrees keeps a length of
    // 0.5, and so does the result for input (0, 1).
    forward.y = 0.0f;
    right.y = 0.0f;
    return forward * inputDirection.y + right * inputDirection.x;
}

Vec3 VectorExtensions::ChangeXYInputToXZ(Vec2 inputDirection)
{
    engine::Camera* camera = engine::Camera::Main();
    if (!camera)
        return {};
    const engine::Transform& t = camera->GetTransform();
    return ChangeXYInputToXZ(inputDirection, t.Forward(), t.Right());
}
