/*
 * Checks how a camera maps points between world, viewport and screen space, and which camera
 * counts as the main one. The CameraTest fixture fixes a 720 by 1280 screen and places a default
 * camera at the origin. The parameterised suite builds its own camera for each placement and sends
 * points there and back. The screen size is static and outlives a test, so it has to be set before
 * anything that depends on the aspect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// The default view is expected to reach 30 degrees above and below its axis, so at depth d its top
// edge lies d * TAN30 up.
const float TAN30 = std::tan(30.0f * Mathf::DEG2RAD);

class CameraTest : public WorldTest {
protected:
    Camera* cam = nullptr;

    void SetUp() override
    {
        Screen::SetSize(720, 1280);
        cam = Make("Main Camera")->AddComponent<Camera>(); // default settings, at the origin
    }
};

TEST_F(CameraTest, KnownPointsOfTheDefaultView)
{
    const float aspect = 720.0f / 1280.0f;
    EXPECT_FLOAT_EQ(cam->Aspect(), aspect);
    // At depth 10 the half height is 5.77 and the half width 5.77 * 0.5625 = 3.25, so x = -3.25
    // lands on viewport x 0. For the point behind, dividing by depth -10 flips the sign, and a top
    // edge point comes out at y 0.
    struct Case {
        Vec3 world, viewport;
    } cases[] = {
        {{0, 0, 10}, {0.5f, 0.5f, 10}},
        {{0, 10 * TAN30, 10}, {0.5f, 1, 10}},                  // top edge
        {{-10 * TAN30 * aspect, 0, 10}, {0, 0.5f, 10}},        // left edge
        {{5 * TAN30 * aspect, -5 * TAN30, 5}, {1, 0, 5}},      // bottom right corner
        {{0, 10 * TAN30, -10}, {0.5f, 0, -10}},                // behind: mirrored, negative depth
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(cam->WorldToViewportPoint(c.world), c.viewport, 1e-4f))
            << c.world.x << ", " << c.world.y << ", " << c.world.z;
        EXPECT_TRUE(Near(cam->WorldToScreenPoint(c.world),
                         {c.viewport.x * 720, c.viewport.y * 1280, c.viewport.z}, 2e-2f));
    }
}

TEST_F(CameraTest, FollowsItsObjectsPlacementButNotItsScale)
{
    Transform& tr = cam->GetTransform();
    tr.SetPosition({10, 2, 0});
    tr.SetEulerAngles({0, 90, 0}); // looking along +x
    tr.SetLocalScale({3, 3, 3});
    // The point is 10 units straight ahead of x = 10. If the scale of 3 leaked into the view, the
    // depth would not be 10.
    EXPECT_TRUE(Near(cam->WorldToViewportPoint({20, 2, 0}), {0.5f, 0.5f, 10}, 1e-4f));
    // With yaw 90 the camera's right is world -z.
    EXPECT_GT(cam->WorldToViewportPoint({20, 2, -1}).x, 0.5f);
}

TEST_F(CameraTest, PointInTheCamerasOwnPlaneStaysFinite)
{
    // The point has depth 0, where a plain perspective divide would give infinity. Only finite x
    // and y are asked for, with no particular value.
    const Vec3 v = cam->WorldToViewportPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << "viewport point " << v.x << ", " << v.y;
    EXPECT_EQ(v.z, 0.0f);
}

struct RoundTripCase {
    Vec3 position;
    Vec3 euler;
    float fov;
    Vec3 world;
};

class CameraRoundTrip : public WorldTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(CameraRoundTrip, WorldToViewportAndScreenAndBack)
{
    // CameraTest::SetUp does not run for this suite, so the size is set here.
    Screen::SetSize(720, 1280);
    const RoundTripCase& c = GetParam();
    auto* cam = Make("Cam")->AddComponent<Camera>();
    cam->GetTransform().SetPosition(c.position);
    cam->GetTransform().SetEulerAngles(c.euler);
    cam->fieldOfView = c.fov;
    EXPECT_TRUE(Near(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(c.world)), c.world, 1e-3f));
    EXPECT_TRUE(Near(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(c.world)), c.world, 1e-3f));
    const Vec3 screen{100, 900, 7};
    EXPECT_TRUE(Near(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(screen)), screen, 1e-2f));
    // The ray through a screen point passes through its world point.
    const Ray ray = cam->ScreenPointToRay(screen);
    const Vec3 onRay = cam->ScreenToWorldPoint(screen);
    // The dot product of two unit vectors is 1 only when they point the same way, so a reversed
    // ray, giving -1, fails too.
    EXPECT_NEAR(Vec3::Dot((onRay - ray.origin).Normalized(), ray.direction), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Placements, CameraRoundTrip,
                         testing::Values(RoundTripCase{{0, 0, 0}, {0, 0, 0}, 60, {1, 2, 30}},
                                         RoundTripCase{{3, 12, -8}, {35, 20, 0}, 45, {2, 0, 4}},
                                         RoundTripCase{{-50, 4, 7}, {10, 250, 15}, 90, {-60, 3, 8}},
                                         RoundTripCase{{0, 40, 0}, {89, 0, 0}, 30, {0.5f, 0, 0.5f}}));

TEST_F(CameraTest, ScreenSizeSetsTheAspectAndThePixels)
{
    Screen::SetSize(1920, 1080);
    EXPECT_FLOAT_EQ(cam->Aspect(), 1920.0f / 1080.0f);
    EXPECT_TRUE(Near(cam->WorldToScreenPoint({0, 0, 3}), {960, 540, 3}, 1e-2f));
    Screen::SetSize(0, -5); // nonsense sizes stay usable
    EXPECT_EQ(cam->PixelWidth(), 1);
    EXPECT_EQ(cam->PixelHeight(), 1);
    // Put back because the size is shared by whatever runs next in this process.
    Screen::SetSize(720, 1280);
}

TEST_F(CameraTest, MainIsTheFirstLiveCameraTaggedMainCamera)
{
    // The object's name is "Main Camera", but only the tag counts.
    EXPECT_EQ(Camera::Main(), nullptr); // not tagged
    cam->GetObject().SetTag("MainCamera");
    auto* second = Make("Second")->AddComponent<Camera>();
    second->GetObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    second->GetObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    world.DestroyImmediate(&second->GetObject());
    cam->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), cam);
}

} // namespace
