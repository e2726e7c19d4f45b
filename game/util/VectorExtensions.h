#pragma once
// Vector and rotation maths, and random numbers drawn from ranges held in
// vectors. Angles are in degrees; `c` and `s` below are their cosine and sine.

#include "engine/core/Math.h"

// A pair of whole numbers, e.g. a range [x, y).
struct Vec2Int {
    int x = 0;
    int y = 0;
};

class VectorExtensions {
public:
    static constexpr float DEG_TO_RAD = 0.017453292f;
    // Below this length a normal has no direction.
    static constexpr float MIN_NORMAL_LENGTH = 0.00001f;

    // --- random numbers from ranges
    // Uniform in [x, y].
    static float GetFloatBetween(engine::Vec2 range);
    static float GetRandomElement(engine::Vec2 range) { return GetFloatBetween(range); }
    // GetFloatBetween taken to the nearest whole number, halves to the even one.
    static int GetIntBetween(engine::Vec2 range);
    static int GetIntBetweenXY(engine::Vec4 range) { return GetIntBetween({range.x, range.y}); }
    // GetFloatBetween truncated toward zero.
    static int GetRandomElementInt(engine::Vec2 range);
    // Uniform in [x, y).
    static int GetRandomElementInt(Vec2Int range);
    // Nearest whole number, halves to the even one: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
    static int RoundHalfToEven(float value);

    // --- vectors
    // (x, yPos, y): a flat vector stood on the ground plane.
    static engine::Vec3 XYZ(engine::Vec2 v, float yPos) { return {v.x, yPos, v.y}; }
    static engine::Vec3 RotateAroundX(engine::Vec3 v, float angle);
    static engine::Vec3 RotateAroundY(engine::Vec3 v, float angle);
    static engine::Vec3 RotateAroundZ(engine::Vec3 v, float angle);
    static engine::Vec2 Rotate(engine::Vec2 v, float angle);
    // About X, then Y, then Z.
    static engine::Vec3 Rotate(engine::Vec3 v, engine::Vec3 angles);
    static engine::Vec3 Rotate(engine::Vec3 v, float angleX, float angleY, float angleZ)
    {
        return Rotate(v, engine::Vec3{angleX, angleY, angleZ});
    }
    // About Y by an angle drawn uniformly from [-angle, angle].
    static engine::Vec3 RandomizeLookDirection(engine::Vec3 fixedDirection, float angle);
    // pivot + R * (v - pivot), R the rotation of the Euler angles `angles`.
    static engine::Vec3 RotatePointAroundPivot(engine::Vec3 v, engine::Vec3 pivot, engine::Vec3 angles);
    // Rodrigues' rotation of `v` about `normal` (normalised; a near-zero one
    // leaves only the cosine term).
    static engine::Vec3 RotateAroundNormalRodrigues(engine::Vec3 v, engine::Vec3 normal, float angle);
    // A screen-plane input (x right, y up) turned into a ground-plane
    // direction as the main camera sees it: forward * y + right * x, both
    // flattened (not re-normalised). Zero without a main camera.
    static engine::Vec3 ChangeXYInputToXZ(engine::Vec2 inputDirection);
    // The same, for a given camera's forward and right directions.
    static engine::Vec3 ChangeXYInputToXZ(engine::Vec2 inputDirection, engine::Vec3 forward, engine::Vec3 right);
};
