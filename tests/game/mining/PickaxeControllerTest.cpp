/*
 * Builds a small pickaxe by hand and checks the scales and positions PickaxeController gives it
 * after a counted number of frames. A growth test sets an index on the shared kind, calls the
 * matching rescale method, then steps the world to let the growth play. Frames last 1/60 s, so 15
 * steps make 0.25 s. SetUp has already run the first frame when a test body starts.
 */
#include <gtest/gtest.h>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/SceneObject.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PickaxeController.h"
#include "support/SharedPreferenceFolder.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class PickaxeControllerTest : public WorldTest {
protected:
    void SetUp() override
    {
        kind.SetName("TestPick");
        // A growth adds the index times this to the scale it starts from: the handle at index 2
        // settles at 1 + 2 x 0.1 = 1.2 in length, and a head at 1.1 settles at 1.1 + 0.2 = 1.3.
        kind.scaleMultiplier = 0.1f;
        SceneObject* root = Make("Pickaxe");
        head = Make("Head");
        handle = Make("Handle");
        topPoint = Make("TopPoint");
        botParent = Make("BotParent");
        botPoint = Make("BotPoint");
        SceneObject* plus = Make("PlusOne");
        for (SceneObject* o : {head, handle, topPoint, botParent, plus})
            o->GetTransform().SetParent(&root->GetTransform(), false);
        // A child of the handle, not of the root, so the handle's own scale and position carry it
        // along.
        botPoint->GetTransform().SetParent(&handle->GetTransform(), false);
        plus->SetActive(false);
        topPoint->GetTransform().SetLocalPosition({0, 2, 0});
        botParent->GetTransform().SetLocalPosition({0, -1, 0});
        controller = root->AddComponent<PickaxeController>();
        controller->topPart = head;
        controller->botPart = handle;
        controller->topPoint = topPoint;
        controller->botParent = botParent;
        controller->botPoint = botPoint;
        controller->pickaxeSetter = &kind;
        ParticleSystem* effect = plus->AddComponent<ParticleSystem>();
        effect->playOnAwake = false;
        controller->plusOne = effect;
        Step(); // first frame
    }

    SharedPreferenceFolder prefs;
    Pickaxe kind;
    SceneObject* head = nullptr;
    SceneObject* handle = nullptr;
    SceneObject* topPoint = nullptr;
    SceneObject* botParent = nullptr;
    SceneObject* botPoint = nullptr;
    PickaxeController* controller = nullptr;
};

TEST_F(PickaxeControllerTest, HandlePopsToTwiceItsSizeAndSettlesLonger)
{
    kind.SetBotIndex(2);
    controller->RescaleBotPart();
    Step(15); // 0.25 s: the end of the pop
    EXPECT_TRUE(Near(handle->GetTransform().LocalScale(), {2, 2, 2}, 0.05f));
    Step(20);
    EXPECT_TRUE(Near(handle->GetTransform().LocalScale(), {1, 1.2f, 1}));
}

TEST_F(PickaxeControllerTest, ASecondHeadUpgradeFirstCompletesTheFirst)
{
    kind.SetTopIndex(1);
    controller->RescaleTopPart();
    Step(5);
    kind.SetTopIndex(2);
    controller->RescaleTopPart(); // the first jumps to 1.1, the second starts from there
    // No frame has run since the call, so the jump must happen inside RescaleTopPart itself.
    EXPECT_TRUE(Near(head->GetTransform().LocalScale(), {1.1f, 1.1f, 1.1f}));
    Step(15);
    // The pop doubles the completed scale: 2 x 1.1 = 2.2.
    EXPECT_TRUE(Near(head->GetTransform().LocalScale(), {2.2f, 2.2f, 2.2f}, 0.05f));
    Step(20);
    EXPECT_TRUE(Near(head->GetTransform().LocalScale(), {1.3f, 1.3f, 1.3f}));
    EXPECT_TRUE(Near(head->GetTransform().Position(), topPoint->GetTransform().Position()));
}

TEST_F(PickaxeControllerTest, DuringAHandleGrowthTheAnchorsAreFollowedEveryFrame)
{
    kind.SetBotIndex(1);
    controller->RescaleBotPart();
    for (int i = 0; i < 20; ++i) {
        // Both anchors drift by 0.01 before every step, so parts placed just once would be left
        // behind: by i = 19 topPoint is at height 2.19.
        topPoint->GetTransform().SetLocalPosition({0, 2.0f + 0.01f * static_cast<float>(i), 0});
        botParent->GetTransform().SetLocalPosition({0.01f * static_cast<float>(i), -1, 0});
        Step();
        if (i == 0)
            continue; // the growth starts on its first step
        EXPECT_TRUE(Near(head->GetTransform().Position(), topPoint->GetTransform().Position())) << i;
        EXPECT_TRUE(Near(botPoint->GetTransform().Position(), botParent->GetTransform().Position())) << i;
    }
}

TEST_F(PickaxeControllerTest, PlusOneComesOnHalfASecondAfterTheFirstFrame)
{
    SceneObject& plus = controller->plusOne->GetObject();
    // 25 frames are 0.42 s and 35 are 0.58 s, one check on either side of the half second.
    Step(25);
    EXPECT_FALSE(plus.ActiveSelf());
    Step(10);
    EXPECT_TRUE(plus.ActiveSelf());
}

} // namespace
