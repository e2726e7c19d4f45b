/*
 * Steps the scalar and vector forms of SmoothDamp frame by frame and checks where they end up. The
 * velocity is passed by reference and carries the motion from one call to the next, so each run
 * keeps one velocity beside its value. Edge cases cover a zero time step, a zero smoothing time
 * and a speed cap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/camera/SmoothDamp.h"

using namespace engine;

namespace {

// An infinite cap leaves the speed unlimited.
const float NO_MAX = std::numeric_limits<float>::infinity();

struct DampRun {
    float value;
    float velocity;
    bool monotonic;
};

DampRun Follow(float from, float to, float smoothTime, float maxSpeed, float dt, int steps)
{
    DampRun r{from, 0.0f, true};
    for (int i = 0; i < steps; ++i) {
        const float next = SmoothDamp(r.value, to, r.velocity, smoothTime, maxSpeed, dt);
        // Compares with the old value, so it must run before r.value is replaced. With target 10,
        // a step from 4 to 3 gives 6 * -1 < 0, and one from 9 to 11.5 leaves a gap of 1.5 where it
        // was 1.
        if ((to - r.value) * (next - r.value) < 0.0f || std::fabs(to - next) > std::fabs(to - r.value))
            r.monotonic = false;
        r.value = next;
    }
    return r;
}

TEST(SmoothDamp, ClosesInWithoutOvershootAndComesToRest)
{
    // 240 frames are 4 s, more than 13 smoothing times.
    const DampRun r = Follow(0.0f, 10.0f, 0.3f, NO_MAX, 1.0f / 60.0f, 240);
    EXPECT_TRUE(r.monotonic);
    EXPECT_NEAR(r.value, 10.0f, 1e-3f);
    EXPECT_NEAR(r.velocity, 0.0f, 1e-2f);
    // A critically damped spring is most of the way there after a few smoothing times.
    const DampRun early = Follow(0.0f, 10.0f, 0.3f, NO_MAX, 1.0f / 60.0f, 18);
    EXPECT_GT(early.value, 1.5f);
    EXPECT_LT(early.value, 8.5f);
}

TEST(SmoothDamp, NearlyTheSamePathAtAnyFrameRate)
{
    // Both runs cover 0.5 s: 60 / 120 and 15 / 30.
    const DampRun fine = Follow(0.0f, 10.0f, 0.3f, NO_MAX, 1.0f / 120.0f, 60);
    const DampRun coarse = Follow(0.0f, 10.0f, 0.3f, NO_MAX, 1.0f / 30.0f, 15);
    EXPECT_NEAR(fine.value, coarse.value, 0.1f);
}

TEST(SmoothDamp, MaxSpeedCapsTheStep)
{
    float velocity = 0.0f;
    float value = 0.0f;
    for (int i = 0; i < 30; ++i) {
        const float next = SmoothDamp(value, 100.0f, velocity, 0.3f, 5.0f, 1.0f / 60.0f);
        EXPECT_LE(next - value, 5.0f / 60.0f + 1e-4f);
        value = next;
    }
    EXPECT_GT(value, 0.0f);
}

TEST(SmoothDamp, AStepOfNoTimeChangesNothing)
{
    // A nonzero velocity shows that it is kept; deriving it by dividing by the time step would
    // give 0 / 0.
    float velocity = 3.0f;
    EXPECT_EQ(SmoothDamp(1.0f, 1.0f, velocity, 0.3f, NO_MAX, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 3.0f);
    Vec3 v3{1, 2, 3};
    EXPECT_EQ(SmoothDamp(Vec3{5, 5, 5}, Vec3{5, 5, 5}, v3, 0.3f, NO_MAX, 0.0f), Vec3(5, 5, 5));
    EXPECT_EQ(v3, Vec3(1, 2, 3));
}

TEST(SmoothDamp, NoSmoothTimeReachesTheTargetAtOnce)
{
    float velocity = 0.0f;
    EXPECT_NEAR(SmoothDamp(0.0f, 4.0f, velocity, 0.0f, NO_MAX, 1.0f / 60.0f), 4.0f, 1e-3f);
    EXPECT_FALSE(std::isnan(velocity));
}

TEST(SmoothDamp, VectorFormMatchesTheScalarFormAlongALine)
{
    float v1 = 0.0f;
    float x = 0.0f;
    Vec3 v3;
    Vec3 p;
    // The length of (3, -4, 12) is 13, so dir is a unit vector. The speed cap must act on the
    // vector's length, since capping each axis alone would bend the path away from dir.
    const Vec3 dir = Vec3{3, -4, 12} / 13.0f;
    for (int i = 0; i < 50; ++i) {
        x = SmoothDamp(x, 26.0f, v1, 0.4f, 20.0f, 1.0f / 60.0f);
        p = SmoothDamp(p, dir * 26.0f, v3, 0.4f, 20.0f, 1.0f / 60.0f);
        ASSERT_TRUE(Near(p, dir * x, 1e-3f)) << "step " << i;
        ASSERT_TRUE(Near(v3, dir * v1, 1e-3f)) << "step " << i;
    }
}

TEST(SmoothDamp, FollowsAMovingTargetWithASteadyLag)
{
    // A target moving at 3 u/s is trailed by about speed x smoothTime.
    Vec3 velocity;
    Vec3 camera;
    Vec3 target;
    for (int i = 0; i < 600; ++i) {
        target += Vec3{3.0f / 60.0f, 0, 0};
        camera = SmoothDamp(camera, target, velocity, 0.3f, NO_MAX, 1.0f / 60.0f);
    }
    EXPECT_NEAR(target.x - camera.x, 3.0f * 0.3f, 0.05f);
    EXPECT_NEAR(velocity.x, 3.0f, 1e-2f);
}

} // namespace
