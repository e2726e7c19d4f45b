/*
 * Checks how a CameraBrain drives the Camera on its own object from the virtual cameras in the
 * world. Tests create shots through Shot, step the world, and then read the camera's placement,
 * because the brain picks and applies a shot during a frame. A live shot with the highest priority
 * wins, and a change of shot either cuts or blends over blendTime.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/SceneObject.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Moves its object in the after-update step, after the per-frame ones.
class LateWalker : public Component {
    ENGINE_OBJECT(LateWalker)
public:
    void OnLateFrame() override { GetTransform().Translate({0, 0, 1}); }
};

ENGINE_DEFINE_TYPE(LateWalker, Component) {}

class CameraRig : public WorldTest {
protected:
    SceneObject* miner = nullptr;
    SceneObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;

    void SetUp() override
    {
        miner = Make("Miner");
        cameraObject = Make("Main Camera");
        camera = cameraObject->AddComponent<Camera>();
        brain = cameraObject->AddComponent<CameraBrain>();
    }

    // The shot starts out live with nothing to follow, so a test places it or sets its target
    // before the next Step.
    VirtualCamera* Shot(const char* name, int priority)
    {
        auto* v = Make(name)->AddComponent<VirtualCamera>();
        v->priority = priority;
        return v;
    }
};

TEST_F(CameraRig, CameraTakesTheFollowShotInTheSameFrame)
{
    VirtualCamera* follow = Shot("Follow", 10);
    follow->follow = miner;
    follow->lookAt = miner;
    // The offset has length sqrt(64 + 36) = 10, which is the viewport depth expected below.
    follow->followOffset = {0, 8, -6};
    follow->fieldOfView = 40.0f;
    miner->AddComponent<LateWalker>(); // moves after the per-frame steps
    Step(3);
    const Vec3 minerAt = miner->GetTransform().Position();
    EXPECT_NEAR(minerAt.z, 3.0f, 1e-5f);
    // After three frames the miner is at z = 3 and the camera at -3. A brain that ran before the
    // late step would still be at -4.
    EXPECT_TRUE(Near(cameraObject->GetTransform().Position(), minerAt + Vec3{0, 8, -6}));
    EXPECT_TRUE(Near(camera->WorldToViewportPoint(minerAt), {0.5f, 0.5f, 10}, 1e-4f));
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), follow);
}

TEST_F(CameraRig, HighestPriorityWinsAndTheLatestAmongEquals)
{
    VirtualCamera* low = Shot("Low", 5);
    low->GetTransform().SetPosition({1, 0, 0});
    VirtualCamera* high = Shot("High", 20);
    high->GetTransform().SetPosition({2, 0, 0});
    Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), high);

    high->SetEnabled(false);
    Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), low);
    EXPECT_TRUE(Near(cameraObject->GetTransform().Position(), {1, 0, 0}));

    // Ties with Low, which is the active shot at this point; being active does not protect it from
    // a later shot of the same priority.
    VirtualCamera* equal = Shot("Equal", 5);
    equal->GetTransform().SetPosition({3, 0, 0});
    Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), equal);
}

TEST_F(CameraRig, WithNoLiveShotTheCameraIsLeftAlone)
{
    VirtualCamera* shot = Shot("Shot", 10);
    shot->GetTransform().SetPosition({5, 5, 5});
    Step();
    shot->GetObject().SetActive(false);
    // Set after the shot went inactive, so a brain that kept applying its last shot would pull the
    // camera back to (5, 5, 5).
    cameraObject->GetTransform().SetPosition({-1, 0, 0}); // a tween's move, say
    Step(2);
    EXPECT_TRUE(Near(cameraObject->GetTransform().Position(), {-1, 0, 0}));
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
}

TEST_F(CameraRig, SmoothedFollowTrailsThenArrives)
{
    VirtualCamera* shot = Shot("Shot", 10);
    shot->follow = miner;
    shot->followSmoothTime = 0.3f;
    // Lets the camera settle on the miner first, so that the jump to x = 10 is what gets smoothed.
    Step();
    miner->GetTransform().SetPosition({10, 0, 0});
    Step(6);
    const float x = cameraObject->GetTransform().Position().x;
    EXPECT_GT(x, 0.5f);
    EXPECT_LT(x, 9.0f);
    Step(240);
    EXPECT_NEAR(cameraObject->GetTransform().Position().x, 10.0f, 1e-2f);
}

TEST_F(CameraRig, ChangeOfShotBlendsOverTheBlendTime)
{
    brain->blendTime = 1.0f;
    VirtualCamera* first = Shot("First", 10);
    // Makes First active before Second exists; the blend then runs from shot to shot.
    Step();
    VirtualCamera* second = Shot("Second", 20);
    second->GetTransform().SetPosition({10, 0, 0});
    Step(30); // half way in time is half way in place (smoothstep at 0.5)
    EXPECT_TRUE(brain->IsBlending());
    // Smoothstep gives 0.5 * 0.5 * (3 - 1) = 0.5, hence x = 5. Being one frame out would shift x
    // by about 1.5 * 10 / 60 = 0.25, well beyond the tolerance.
    EXPECT_NEAR(cameraObject->GetTransform().Position().x, 5.0f, 0.05f);
    // Makes 61 frames in all, one more than the 60 in a second, so rounding in the summed time
    // cannot leave the blend unfinished.
    Step(31);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_TRUE(Near(cameraObject->GetTransform().Position(), {10, 0, 0}));
    (void)first;
}

} // namespace
