#include <gtest/gtest.h>

#include "engine/anim/TrackFollower.h"
#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/core/PersistentBehaviourSetup.h"
#include "game/mining/MovementButton.h"
#include "game/mining/PlayerMovement.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// The movement button on a canvas, driving a track follower through the
// player movement service; one unit is one pixel, the button in the middle.
class MovementButtonTest : public WorldTest {
protected:
    void SetUp() override
    {
        Screen::SetSize(720, 1280);
        PersistentBehaviourSetup::CreatePersistentInstance(Korvo::DependencyManager::StaticType());
        follower = Make("Miner")->AddComponent<TrackFollower>();
        Make("Movement")->AddComponent<PlayerMovement>()->splineFollower = follower;
        SceneObject* canvas = Make("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        SceneObject* b = Make("MoveButton");
        b->GetTransform().SetParent(&canvas->GetTransform(), false);
        b->AddComponent<RectTransform>()->sizeDelta = {200, 200};
        b->AddComponent<Image>();
        button = b->AddComponent<MovementButton>();
        Step(2);
    }
    bool Running() const { return follower->IsFollowing(); }

    Input& input = Input::Of(world);
    TrackFollower* follower = nullptr;
    MovementButton* button = nullptr;
    const Vec2 onButton{360, 640};
};

} // namespace

// Held, the miner runs; a release off the button still stops him; a press
// and a release within one frame leave him standing.
TEST_F(MovementButtonTest, PointerHoldsTheMinerRunning)
{
    input.FeedPointerDown(1, onButton);
    Step();
    EXPECT_TRUE(Running());
    input.FeedPointerMove(1, {10, 10});
    Step();
    EXPECT_TRUE(Running());
    input.FeedPointerUp(1, {10, 10});
    Step();
    EXPECT_FALSE(Running());

    input.FeedPointerDown(Input::MOUSE, onButton);
    input.FeedPointerUp(Input::MOUSE, onButton);
    Step();
    EXPECT_FALSE(Running());
}

// On a desktop the space bar holds the button; with a finger on it too, he
// stops only when both have let go.
TEST_F(MovementButtonTest, SpaceBarHoldsTheButton)
{
    input.FeedKeyDown(Key::Space);
    Step();
    EXPECT_TRUE(Running());
    input.FeedPointerDown(1, onButton);
    Step();
    input.FeedKeyUp(Key::Space);
    Step();
    EXPECT_TRUE(Running()) << "the finger still holds it";
    input.FeedKeyDown(Key::Space);
    Step();
    input.FeedPointerUp(1, onButton);
    Step();
    EXPECT_TRUE(Running()) << "the space bar still holds it";
    input.FeedKeyUp(Key::Space);
    Step();
    EXPECT_FALSE(Running());
}

// The space bar is a finger on the button's centre: a panel over the button
// (the start panel) takes it, and once the panel is gone it holds the button.
TEST_F(MovementButtonTest, APanelOverTheButtonTakesTheSpaceBarToo)
{
    SceneObject* panel = Make("Start Panel");
    panel->GetTransform().SetParent(&button->GetObject().GetTransform().Parent()->GetObject().GetTransform(), false);
    auto* rt = panel->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    panel->AddComponent<Image>();
    Step();
    input.FeedKeyDown(Key::Space);
    Step();
    EXPECT_FALSE(Running()) << "covered";
    input.FeedKeyUp(Key::Space);
    panel->SetActive(false);
    Step(2);
    input.FeedKeyDown(Key::Space);
    Step();
    EXPECT_TRUE(Running()) << "uncovered";
    input.FeedKeyUp(Key::Space);
    Step();
    EXPECT_FALSE(Running());
}

// Going to the background stops the miner before the pause is told, whether
// a finger or the space bar held the button, and coming back does not start him.
TEST_F(MovementButtonTest, GoingAwayStopsTheMinerBeforeThePause)
{
    auto& platform = world.System<PlatformEvents>();
    for (const bool byKey : {false, true}) {
        if (byKey)
            input.FeedKeyDown(Key::Space);
        else
            input.FeedPointerDown(1, onButton);
        Step();
        ASSERT_TRUE(Running());
        platform.SetPaused(true);
        EXPECT_FALSE(Running()) << byKey;
        EXPECT_FALSE(button->IsHeld());
        Step();
        platform.SetPaused(false);
        Step(2);
        EXPECT_FALSE(Running()) << byKey;
    }
}
