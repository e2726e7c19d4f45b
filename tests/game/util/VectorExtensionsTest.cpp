/*
 * Tests for vector helpers: random draws from a range held in a vector, rotations given in
 * degrees, and the turning of screen input into a direction on the ground plane. Rotations are
 * compared with a small tolerance, and random helpers are checked by bounds over many seeded
 * draws. Only the camera test uses the world fixture, since its helper depends on a camera in the
 * scene.
 */
#include "game/util/VectorExtensions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "support/WorldFixture.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Compares with a tolerance, as the float sine and cosine of 90 degrees leave tiny remainders
// where the exact result is 0.
void ExpectNear(Vec3 a, Vec3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

struct RoundCase {
    float value;
    int rounded;
};

class HalfToEven : public testing::TestWithParam<RoundCase> {};

// A range of one value draws exactly that value.
TEST_P(HalfToEven, GetIntBetweenRoundsHalvesToTheEvenNeighbour)
{
    const auto [value, rounded] = GetParam();
    EXPECT_EQ(VectorExtensions::GetIntBetween(Vec2{value, value}), rounded) << value;
}

// Halves go to the even side for both signs: 2.5 gives 2 and 3.5 gives 4, where rounding away from
// zero would give 3 and 4.
INSTANTIATE_TEST_SUITE_P(Draws, HalfToEven,
                         testing::Values(RoundCase{2.5f, 2}, RoundCase{3.5f, 4}, RoundCase{-2.5f, -2},
                                         RoundCase{-3.5f, -4}, RoundCase{2.4f, 2}, RoundCase{2.6f, 3},
                                         RoundCase{-0.5f, 0}, RoundCase{0.0f, 0}));

TEST(VectorExtensions, RandomRangesStayInside)
{
    engine::Random::InitState(3);
    for (int i = 0; i < 200; ++i) {
        const float f = VectorExtensions::GetFloatBetween({-1.5f, 2.0f});
        EXPECT_GE(f, -1.5f);
        EXPECT_LE(f, 2.0f);
        // The int version leaves out its upper end, so 5 must not turn up; the float check above
        // allows both ends.
        const int n = VectorExtensions::GetRandomElementInt(Vec2Int{2, 5});
        EXPECT_GE(n, 2);
        EXPECT_LT(n, 5);
        // Flooring would give -3 across this whole range.
        const int t = VectorExtensions::GetRandomElementInt(Vec2{-2.9f, -2.1f});
        EXPECT_EQ(t, -2); // truncated toward zero
        // Only the first two numbers form the range; 100 and -100 would show up in the result if
        // the others were used.
        EXPECT_EQ(VectorExtensions::GetIntBetweenXY({7, 7, 100, -100}), 7);
    }
}

TEST(VectorExtensions, RotationsFollowTheirFormulas)
{
    const Vec3 v{1, 2, 3};
    // At 90 degrees the cosine is 0 and the sine 1, so about X the new y is -z and the new z is y:
    // (2, 3) becomes (-3, 2).
    ExpectNear(VectorExtensions::RotateAroundX(v, 90), {1, -3, 2});
    ExpectNear(VectorExtensions::RotateAroundY(v, 90), {-3, 2, 1});
    ExpectNear(VectorExtensions::RotateAroundZ(v, 90), {-2, 1, 3});
    const Vec2 r = VectorExtensions::Rotate(Vec2{1, 0}, 90);
    EXPECT_NEAR(r.x, 0, 1e-6f);
    EXPECT_NEAR(r.y, 1, 1e-6f);
    // X first, then Y, then Z.
    ExpectNear(VectorExtensions::Rotate(v, 90, 90, 0),
               VectorExtensions::RotateAroundY(VectorExtensions::RotateAroundX(v, 90), 90));
    ExpectNear(VectorExtensions::Rotate(v, {0, 0, 90}), {-2, 1, 3});
    ExpectNear(VectorExtensions::XYZ(Vec2{4, 5}, 9), {4, 9, 5});
}

// The turn about +Y runs the other way from RotateAroundY: here +X goes to -Z, while that formula
// takes +X to +Z. One cannot replace the other without negating the angle.
TEST(VectorExtensions, RodriguesTurnsAboutTheNormal)
{
    // About +Y by 90 degrees; the normal's length does not matter.
    ExpectNear(VectorExtensions::RotateAroundNormalRodrigues({1, 0, 0}, {0, 5, 0}, 90), {0, 0, -1});
    // A normal too short to have a direction leaves only the cosine term.
    ExpectNear(VectorExtensions::RotateAroundNormalRodrigues({1, 2, 3}, {0, 0.000001f, 0}, 60), {0.5f, 1, 1.5f});
}

TEST(VectorExtensions, RotatePointAroundPivotUsesTheEngineRotation)
{
    const Vec3 pivot{1, 0, 1};
    const Vec3 turned = VectorExtensions::RotatePointAroundPivot({2, 0, 1}, pivot, {0, 90, 0});
    // The offset from the pivot is (1, 0, 0); only that is turned, and the pivot is added back
    // afterwards.
    ExpectNear(turned, pivot + engine::Quat::Euler(0, 90, 0) * Vec3{1, 0, 0});
    EXPECT_NEAR((turned - pivot).Length(), 1.0f, 1e-5f);
}

TEST(VectorExtensions, RandomizedLookDirectionsTurnOnlyAboutY)
{
    engine::Random::InitState(5);
    for (int i = 0; i < 50; ++i) {
        const Vec3 d = VectorExtensions::RandomizeLookDirection({0, 0.5f, 1}, 30);
        EXPECT_FLOAT_EQ(d.y, 0.5f);
        // The horizontal part starts as (0, 1) with length 1, and a turn about Y must keep that
        // length.
        EXPECT_NEAR(std::hypot(d.x, d.z), 1.0f, 1e-5f);
        // A turn of at most 30 degrees either way leaves z at cos 30, about 0.866, or more.
        EXPECT_GE(d.z, std::cos(30 * VectorExtensions::DEG_TO_RAD) - 1e-5f);
    }
}

class ScreenInput : public WorldTest {};

TEST_F(ScreenInput, ChangeXYInputToXZFollowsTheMainCamera)
{
    EXPECT_EQ(VectorExtensions::ChangeXYInputToXZ({1, 0}), (Vec3{0, 0, 0})) << "no camera";
    engine::SceneObject* cam = Make("Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    // Looking straight along the world's forward axis.
    ExpectNear(VectorExtensions::ChangeXYInputToXZ({1, 0}), cam->GetTransform().Right());
    // Tilted down: the forward direction is flattened, not re-normalised.
    cam->GetTransform().SetEulerAngles({30, 0, 0});
    const Vec3 up = VectorExtensions::ChangeXYInputToXZ({0, 1});
    EXPECT_NEAR(up.y, 0, 1e-6f);
    // Dropping y from the tilted forward direction leaves a z of about 0.866, where normalising
    // again would give 1. The same input therefore yields a shorter vector the more steeply the
    // camera looks down.
    EXPECT_NEAR(up.z, std::cos(30 * VectorExtensions::DEG_TO_RAD), 1e-5f);
}

} // namespace
