#include "game/tutorial/MovementTutorial.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// A hand 100 units from its button: 0.1 s to get there, a quarter second a turn.
class TapTest : public WorldTest {
protected:
    void SetUp() override
    {
        SceneObject* button = Make("Button");
        button->GetTransform().SetPosition({100, 0, 0});
        handObject = Make("Hand");
        image = handObject->AddComponent<Image>();
        tutorial = Make("Panel")->AddComponent<MovementTutorial>();
        tutorial->handParent = handObject;
        tutorial->targetPoint = button;
        tutorial->tapImage = image;
        tutorial->handSprite = "up";
        tutorial->pressedSprite = "down";
        tutorial->tweenSpeed = 1000;
        tutorial->rotationSpeed = 240;
        tutorial->moveEase = Ease::Linear;
        tutorial->rotEase = Ease::Linear;
    }

    float HandZ() const { return handObject->GetTransform().EulerAngles().z; }

    SceneObject* handObject = nullptr;
    Image* image = nullptr;
    MovementTutorial* tutorial = nullptr;
};

TEST_F(TapTest, TapsForeverWithoutHoldingATweenPerTap)
{
    tutorial->LaunchMovementTutorial();
    Step(12);
    EXPECT_NEAR(handObject->GetTransform().Position().x, 100.0f, 1e-3f);
    // Ten taps (a turn down, half a second pressed, a turn back: one second each).
    const int before = Tweens::System().ActiveCount();
    Step(600);
    EXPECT_LE(Tweens::System().ActiveCount(), before) << "finished turns must be let go";
    EXPECT_TRUE(tutorial->moveTween.IsActive());
}

// Stopping the hand while it is pressed down leaves it there: no further turn.
TEST_F(TapTest, StoppedWhilePressedStaysDown)
{
    tutorial->PlayTapSequence();
    int frames = 0;
    while (image->sprite != "down" && frames++ < 120)
        Step();
    ASSERT_EQ(image->sprite, "down");
    EXPECT_NEAR(HandZ(), 60.0f, 0.5f);
    tutorial->StopMovementTutorial();
    Step(120);
    EXPECT_EQ(image->sprite, "down");
    EXPECT_NEAR(HandZ(), 60.0f, 0.5f);
    EXPECT_FALSE(tutorial->moveTween.IsActive());
}

// Stopped while turning, the hand stops where it is and the loop waits for good.
TEST_F(TapTest, StoppedMidTurnStopsWhereItIs)
{
    tutorial->PlayTapSequence();
    Step(12); // at the button, the first turn under way
    Step(5);
    ASSERT_EQ(image->sprite, "up");
    tutorial->StopMovementTutorial();
    const float z = HandZ();
    Step(120);
    EXPECT_EQ(HandZ(), z);
    EXPECT_EQ(image->sprite, "up");
}

} // namespace
