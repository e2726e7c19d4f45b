#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "game/mining/UserInput.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class UserInputTest : public WorldTest {
protected:
    void SetUp() override
    {
        UserInput::SetPointer(false, {});
        input = Make("-UserInput")->AddComponent<UserInput>();
        Step();
        input->OnPointerDownEvent.Subscribe([this] { events += "down "; });
        input->OnPointerStayEvent.Subscribe([this] { events += "stay "; });
        input->OnPointerUpEvent.Subscribe([this] { events += "up "; });
    }
    void TearDown() override { UserInput::SetPointer(false, {}); }

    UserInput* input = nullptr;
    std::string events;
};

TEST_F(UserInputTest, MeasuresPixelsPerWorldUnit) { EXPECT_GT(input->GetPPU(), 0.0f); }

TEST_F(UserInputTest, PressAndReleaseInOneFrameRaiseAllThreeInOrder)
{
    UserInput::SetPointer(true, {10, 20, 0});
    UserInput::SetPointer(false, {10, 20, 0});
    Step();
    EXPECT_EQ(events, "down stay up ");
    Step();
    EXPECT_EQ(events, "down stay up ");
}

TEST_F(UserInputTest, HoldingRaisesStayEveryFrameAndMeasuresTheDrag)
{
    UserInput::SetPointer(true, {100, 100, 0});
    Step();
    UserInput::SetPointer(true, {130, 60, 0});
    Step(2);
    EXPECT_EQ(events, "down stay stay stay ");
    EXPECT_TRUE(input->IsMousePressed());
    EXPECT_TRUE(Near(input->GetMouseDelta(), {30, -40, 0}));
    EXPECT_TRUE(Near(input->GetMouseDeltaWithPPU(), Vec3{30, -40, 0} / input->GetPPU()));
    UserInput::SetPointer(false, {130, 60, 0});
    Step();
    EXPECT_EQ(events, "down stay stay stay up ");
    EXPECT_FALSE(input->IsMousePressed());
}

} // namespace
