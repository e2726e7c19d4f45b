/*
 * Checks how a target's horizontal place in the view turns a virtual camera: first the choice of
 * side alone, then the turn it causes over several frames. A turn lasts until the target reaches
 * the opposite side.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"
#include "game/mining/CameraPointer.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

struct SideCase {
    double viewportX;
    int side;
};

class PointerSide : public testing::TestWithParam<SideCase> {};

TEST_P(PointerSide, TurnsOnlyOutsideTheBand)
{
    EXPECT_EQ(CameraPointer::SideFor(GetParam().viewportX), GetParam().side) << GetParam().viewportX;
}

// Both edges, 0.2 and 0.9, belong to the band, and values beyond the view still give a side.
INSTANTIATE_TEST_SUITE_P(Band, PointerSide,
                         testing::Values(SideCase{0.5, 0}, SideCase{0.9, 0}, SideCase{0.2, 0}, SideCase{0.9000001, 1},
                                         SideCase{0.1999999, -1}, SideCase{-3.0, -1}, SideCase{7.0, 1}));

class CameraPointerTest : public WorldTest {
protected:
    void SetUp() override
    {
        view = Make("Camera")->AddComponent<Camera>();
        turned = Make("Virtual");
        turned->GetTransform().SetEulerAngles({10, 20, 0});
        target = Make("Target");
        pointer = Make("Pointer")->AddComponent<CameraPointer>();
        pointer->cam = view;
        pointer->virtualCamera = turned;
        pointer->target = target;
        pointer->rotation = 15.0f;
        Step();
    }
    // Puts the target at mid height, 10 units deep, and runs a frame so that the pointer reacts.
    void PlaceTargetAt(float viewportX)
    {
        target->GetTransform().SetPosition(view->ViewportToWorldPoint({viewportX, 0.5f, 10}));
        Step();
    }
    // The yaw is applied to the start rotation, not the current one: going from 15 to the other
    // side gives -15, not 0.
    Quat Turned(float yaw) const { return pointer->camStartRotation * Quat::Euler(0, yaw, 0); }

    Camera* view = nullptr;
    SceneObject* turned = nullptr;
    SceneObject* target = nullptr;
    CameraPointer* pointer = nullptr;
};

TEST_F(CameraPointerTest, StaysTurnedUntilTheOtherSide)
{
    const Quat start = turned->GetTransform().Rotation();
    PlaceTargetAt(0.5f);
    EXPECT_TRUE(Near(turned->GetTransform().Rotation(), start));
    PlaceTargetAt(0.95f);
    EXPECT_TRUE(Near(turned->GetTransform().Rotation(), Turned(15)));
    PlaceTargetAt(0.5f); // back in the band: no turn back
    EXPECT_TRUE(Near(turned->GetTransform().Rotation(), Turned(15)));
    PlaceTargetAt(0.1f); // straight to the other side
    EXPECT_TRUE(Near(turned->GetTransform().Rotation(), Turned(-15)));
}

} // namespace
