// The shop's close-up with the game's camera arrangement: the follow rig
// (CameraController) carries the camera as its child, and the miner moves the
// child to the shop view and back. After a visit the camera must be back in
// the follow view wherever the rig has taken it meanwhile.

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/mining/CameraController.h"
#include "game/mining/PlayerController.h"
#include "support/SharedPreferenceFolder.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

const Vec3 MINER_START{0, 0, 12};
const Vec3 SHOP{12, 0, 5};
const Vec3 RIG_START{0, 10, 20.3f};
const Vec3 FOLLOW_EULER{47, 180, 0};
const Vec3 SHOP_VIEW{12.4f, 5.2f, 7.9f};

class PlayerControllerCameraTest : public WorldTest {
protected:
    // The miner at the track's start, the rig behind and above him, the
    // camera its child, the shop's viewpoint; their first frames run.
    void Build()
    {
        for (SceneObject* o : {minerObject, rig, view}) // the camera goes with its rig
            if (o)
                world.DestroyImmediate(o);
        minerObject = Make("Miner");
        minerObject->GetTransform().SetPosition(MINER_START);
        rig = Make("Camera Rig");
        rig->GetTransform().SetPosition(RIG_START);
        follow = rig->AddComponent<CameraController>();
        follow->targetTransform = minerObject;
        camera = Make("Main Camera");
        camera->GetTransform().SetParent(&rig->GetTransform(), false);
        camera->GetTransform().SetLocalEulerAngles(FOLLOW_EULER);
        view = Make("Shop View");
        view->GetTransform().SetPosition(SHOP_VIEW);
        miner = minerObject->AddComponent<PlayerController>();
        miner->cam = camera;
        miner->camPos = view;
        miner->camSpeed = 12.0f;
        Step(2);
        followRotation = camera->GetTransform().Rotation();
    }
    void SetUp() override { Build(); }

    // Runs the miner along a straight line at 5.5 units a second.
    void Walk(Vec3 to)
    {
        Transform& t = minerObject->GetTransform();
        while (!Near(t.Position(), to, 1e-3f)) {
            const Vec3 left = to - t.Position();
            const float step = 5.5f / 60.0f;
            t.SetPosition(left.Length() <= step ? to : t.Position() + left.Normalized() * step);
            Step();
        }
    }

    Vec3 FollowView() const { return minerObject->GetTransform().Position() + (RIG_START - MINER_START); }

    SharedPreferenceFolder prefs;
    SceneObject* minerObject = nullptr;
    SceneObject* rig = nullptr;
    SceneObject* camera = nullptr;
    SceneObject* view = nullptr;
    CameraController* follow = nullptr;
    PlayerController* miner = nullptr;
    Quat followRotation;
};

// The close-up itself: the camera reaches the shop view and faces the miner.
TEST_F(PlayerControllerCameraTest, TheCloseUpLooksAtTheMinerFromTheShopView)
{
    Walk(SHOP);
    Step(60);
    miner->CamReposition();
    Step(60);
    const Transform& cam = camera->GetTransform();
    EXPECT_TRUE(Near(cam.Position(), SHOP_VIEW, 0.05f)) << cam.Position().x << " " << cam.Position().z;
    const Vec3 toMiner = (SHOP + Vec3{0, 1, 0} - cam.Position()).Normalized();
    EXPECT_GT(Vec3::Dot(cam.Forward(), toMiner), 0.999f);
}

// Open the shop after walking to it, leave the close-up in one of the ways a
// player does, and the camera ends in the follow view: at the rig's place
// and with the follow's rotation.
TEST_F(PlayerControllerCameraTest, AfterTheCloseUpTheCameraIsBackInTheFollowView)
{
    const struct {
        const char* name;
        int settleFrames; // between arriving and the panel opening
        int openFrames;   // the close-up's time before it is left
        bool walkAway;    // the miner runs on while the camera returns
    } cases[] = {
        {"closed once the close-up has arrived", 60, 60, false},
        {"opened while the follow still catches up", 1, 60, false},
        {"closed before the close-up has arrived", 60, 6, false},
        {"walked away from the close-up", 60, 60, true},
        {"walked away at once", 1, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        Walk(SHOP);
        Step(c.settleFrames);
        miner->CamReposition();
        Step(c.openFrames);
        miner->ReturnCam();
        if (c.walkAway)
            Walk(SHOP + Vec3{0, 0, -8});
        Step(300);
        const Transform& cam = camera->GetTransform();
        EXPECT_TRUE(Near(cam.Position(), FollowView(), 1e-2f))
            << cam.Position().x << " " << cam.Position().y << " " << cam.Position().z;
        EXPECT_TRUE(Near(cam.Rotation(), followRotation, 1e-4f)) << cam.EulerAngles().x << " " << cam.EulerAngles().y;
        EXPECT_FALSE(miner->isInZoom);
    }
}

} // namespace
