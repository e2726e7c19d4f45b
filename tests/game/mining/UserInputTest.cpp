#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformEvents.h"
#include "game/mining/UserInput.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class PauseWitness : public Component {
    ENGINE_OBJECT(PauseWitness)
public:
    std::string* log = nullptr;
    void OnApplicationPause(bool paused) override { *log += paused ? "pause " : "resume "; }
};

class UserInputTest : public WorldTest {
protected:
    void SetUp() override
    {
        user = Make("-UserInput")->AddComponent<UserInput>();
        Step();
        user->OnPointerDownEvent.Subscribe([this] { events += "down "; });
        user->OnPointerStayEvent.Subscribe([this] { events += "stay "; });
        user->OnPointerUpEvent.Subscribe([this] { events += "up "; });
    }

    Input& input = Input::Of(world);
    UserInput* user = nullptr;
    std::string events;
};

} // namespace

ENGINE_DEFINE_TYPE(PauseWitness, Component) {}

TEST_F(UserInputTest, MeasuresPixelsPerWorldUnit) { EXPECT_GT(user->GetPPU(), 0.0f); }

TEST_F(UserInputTest, PressAndReleaseInOneFrameRaiseAllThreeInOrder)
{
    input.FeedPointerDown(Input::MOUSE, {10, 20});
    input.FeedPointerUp(Input::MOUSE, {10, 20});
    Step();
    EXPECT_EQ(events, "down stay up ");
    Step();
    EXPECT_EQ(events, "down stay up ");
}

TEST_F(UserInputTest, HoldingRaisesStayEveryFrameAndMeasuresTheDrag)
{
    input.FeedPointerDown(Input::MOUSE, {100, 100});
    Step();
    input.FeedPointerMove(Input::MOUSE, {130, 60});
    Step(2);
    EXPECT_EQ(events, "down stay stay stay ");
    EXPECT_TRUE(user->IsMousePressed());
    EXPECT_TRUE(Near(user->GetMouseDelta(), {30, -40, 0}));
    EXPECT_TRUE(Near(user->GetMouseDeltaWithPPU(), Vec3{30, -40, 0} / user->GetPPU()));
    input.FeedPointerUp(Input::MOUSE, {130, 60});
    Step();
    EXPECT_EQ(events, "down stay stay stay up ");
    EXPECT_FALSE(user->IsMousePressed());
}

// A finger and the mouse at once are one button: it goes down with the first
// and up with the last, and the delta follows whichever is still down.
TEST_F(UserInputTest, TouchAndMouseAtOnceActAsOneButton)
{
    input.FeedPointerDown(1, {50, 50});
    Step();
    input.FeedPointerDown(Input::MOUSE, {300, 300});
    Step();
    EXPECT_EQ(events, "down stay stay ");
    input.FeedPointerUp(1, {50, 50});
    input.FeedPointerMove(Input::MOUSE, {310, 300});
    Step();
    EXPECT_EQ(events, "down stay stay stay ");
    EXPECT_TRUE(user->IsMousePressed());
    EXPECT_TRUE(Near(user->GetMouseDelta(), {260, 250, 0}));
    input.FeedPointerUp(Input::MOUSE, {310, 300});
    Step();
    EXPECT_EQ(events, "down stay stay stay up ");
}

// Going to the background lets go of the button before any component hears
// of the pause, and nothing is raised again when the frame comes.
TEST_F(UserInputTest, GoingToTheBackgroundReleasesBeforeThePause)
{
    Make("Witness")->AddComponent<PauseWitness>()->log = &events;
    auto& platform = world.System<PlatformEvents>();
    input.FeedPointerDown(Input::MOUSE, {10, 10});
    Step();
    platform.SetPaused(true);
    EXPECT_EQ(events, "down stay up pause ");
    EXPECT_FALSE(user->IsMousePressed());
    Step();
    platform.SetPaused(false);
    Step();
    EXPECT_EQ(events, "down stay up pause resume ");
    // The next press is an ordinary one.
    input.FeedPointerDown(Input::MOUSE, {10, 10});
    Step();
    EXPECT_EQ(events, "down stay up pause resume down stay ");
}
