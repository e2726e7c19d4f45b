// The tutorial played through in its fixture scene: running, mining, selling
// and a purchase, each stage's panel and arrow in turn.

#include "support/TutorialFixture.h"

#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "game/persistence/InternalAppData.h"

using namespace engine;

namespace {

// Run, mine, sell, upgrade: each stage's panel in turn, the arrow over each
// zone's indicator, and nothing left on screen at the end.
TEST_F(TutorialTest, FourStagesFromRunningToAPurchase)
{
    Build();
    // The first panel comes up at the end of the third frame.
    Step(2);
    EXPECT_TRUE(ShownPanels().empty());
    Step();
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MovementPanel"});
    EXPECT_EQ(manager->tutorialStage, 0);
    EXPECT_TRUE(Arrows().empty());

    // The hand moves onto the button, then taps: a turn with the lifted hand,
    // the pressed hand, a turn back.
    SceneObject* handObject = Named("TapHand");
    ASSERT_NE(handObject, nullptr);
    Image* handImage = handObject->GetComponent<Image>();
    ASSERT_NE(handImage, nullptr);
    const Vec3 buttonAt = Named("MoveButton")->GetTransform().Position();
    StepUntil([&] { return handImage->sprite == "HandPressed"; }, 120);
    EXPECT_LT((handObject->GetTransform().Position() - buttonAt).Length(), 1e-2f);
    EXPECT_NEAR(handObject->GetTransform().EulerAngles().z, 60.0f, 0.5f);
    StepUntil([&] { return handImage->sprite == "Hand"; }, 120);
    StepUntil([&] { return handImage->sprite == "HandPressed"; }, 120);
    EXPECT_EQ(handImage->sprite, "HandPressed"); // tapping again
    EXPECT_EQ(manager->tutorialStage, 0);

    // Stage 1: running ends the first stage; the arrow goes over the mine.
    button->OnPointerDown();
    Step();
    EXPECT_EQ(manager->tutorialStage, 1);
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MinePanel"});
    EXPECT_FALSE(hand->moveTween.IsActive()); // the tapping stopped
    ExpectArrowOver(zone->activator.Get());
    // The copy keeps the template's orientation until it first faces the camera.
    EXPECT_NEAR(Arrows()[0]->GetTransform().EulerAngles().y, 45.0f, 0.01f);
    button->OnPointerUp();

    WalkTo(4.0f);
    StepUntil([&] { return stack->gemList.size() == 1; });
    Step(3);
    EXPECT_EQ(manager->tutorialStage, 1) << "one crystal on the stack does not end the mining stage";
    StepUntil([&] { return stack->gemList.size() == 2; });
    Step();

    // Stage 2: the arrow moves to the selling area.
    EXPECT_EQ(manager->tutorialStage, 2);
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"SellPanel"});
    Step(); // the old arrow goes at the end of the frame
    ExpectArrowOver(area->activator.Get());
    StepUntil([&] { return zone->gems.empty() && !miner->isMining; });

    WalkTo(12.0f);
    StepUntil([&] { return area->moneyDeployed; });
    Step();

    // Stage 3: the first bundle out ends the selling stage, before any is picked up.
    EXPECT_EQ(manager->tutorialStage, 3);
    EXPECT_EQ(InternalAppData::CurrentMoney(), 0);
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"UpgradeTutorialPanel"});
    Step();
    ExpectArrowOver(shop->activator.Get());
    // The shop's start-up refresh set `upgradeMade` long ago; the stage still waits.
    Step(30);
    EXPECT_EQ(manager->tutorialStage, 3);

    WalkTo(16.5f);
    Step();
    ASSERT_EQ(InternalAppData::CurrentMoney(), 35);
    WalkTo(22.0f);
    StepUntil([&] { return ui->upgradePanel->ActiveSelf(); }, 10);
    ASSERT_TRUE(ui->upgradePanel->ActiveSelf());
    Step(3);
    EXPECT_EQ(manager->tutorialStage, 3) << "entering the shop is not a purchase";

    ButtonOn(world, "TopButton")->OnPointerUp();
    Step();
    EXPECT_EQ(InternalAppData::CurrentMoney(), 25);

    // Stage 4: no panel, no arrow.
    EXPECT_EQ(manager->tutorialStage, 4);
    EXPECT_TRUE(manager->tutorialFinished);
    EXPECT_TRUE(ShownPanels().empty());
    Step();
    EXPECT_TRUE(Arrows().empty());
    Step(60);
    EXPECT_EQ(manager->tutorialStage, 4);
}

} // namespace
