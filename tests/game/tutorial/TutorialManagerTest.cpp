// The tutorial manager, its panels and its arrow, in the tutorial's fixture
// scene (support/TutorialFixture.h). The whole tutorial played from running
// to a purchase is a scenario: tests/game/scenarios/TutorialTest.cpp.

#include "support/TutorialFixture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/UpgradeButton.h"
#include "game/mining/Activator.h"
#include "game/persistence/InternalAppData.h"
#include "game/rendering/UnifiedRenderer.h"
#include "game/tutorial/Arrow.h"
#include "game/tutorial/MovementTutorial.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialPanel.h"

using namespace engine;

namespace {

TEST_F(TutorialTest, PanelsBuildTheirHighlightedTexts)
{
    Build();
    Step();
    // Texts on inactive panels build themselves once the panel is first shown.
    panels->mineTutorialPanel->SetActive(true);
    panels->sellTutorialPanel->SetActive(true);
    Step();
    TextLabel* mine = Named("MineText")->GetComponent<TextLabel>();
    EXPECT_EQ(mine->text, "Stand in the <color=yellow>mine</color> to dig");
    EXPECT_EQ(mine->color, Color::White());
    EXPECT_EQ(Named("SellText")->GetComponent<TextLabel>()->text,
              "Bring crystals to the <color=#00FF00>cart</color> to sell them");
}

TEST_F(TutorialTest, AStageOtherThanTheFirstShowsNoTutorial)
{
    Build();
    manager->tutorialStage = 2; // as a scene would author it
    Step(10);
    EXPECT_TRUE(ShownPanels().empty());
    EXPECT_TRUE(Arrows().empty());
    button->OnPointerDown();
    Step(10);
    button->OnPointerUp();
    EXPECT_EQ(manager->tutorialStage, 2);
    EXPECT_TRUE(ShownPanels().empty());
}

// Stage methods called at the wrong stage do nothing.
TEST_F(TutorialTest, StageMethodsAtTheWrongStageDoNothing)
{
    Build();
    Step(3);
    manager->StartMineTutorial();
    manager->StartUpgradeTutorial();
    Step(2);
    EXPECT_TRUE(Arrows().empty());
    EXPECT_EQ(manager->tutorialStage, 0);
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MovementPanel"});
}

// Called again at its own stage, a stage keeps one arrow and one wait: the
// stage still advances by exactly one.
TEST_F(TutorialTest, AStageStartedTwiceStillAdvancesOnce)
{
    Build();
    Step(3);
    panels->ActivatePanel(0); // the first panel shown again
    button->OnPointerDown();
    Step();
    button->OnPointerUp();
    EXPECT_EQ(manager->tutorialStage, 1);
    manager->StartMineTutorial();
    Step();
    EXPECT_EQ(Arrows().size(), 1u);

    WalkTo(4.0f);
    StepUntil([&] { return stack->gemList.size() >= 2; });
    Step(3);
    EXPECT_EQ(manager->tutorialStage, 2);
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"SellPanel"});
    ExpectArrowOver(area->activator.Get());
}

// A miner who waits for his money on the spot where the bundles appear picks
// each one up at the physics step after it is made, before the selling stage
// looks again: the sale still ends the stage.
TEST_F(TutorialTest, ABundlePickedUpAtOnceStillEndsTheSellingStage)
{
    BuildAndMineTwoCrystals();
    ASSERT_EQ(manager->tutorialStage, 2);
    StepUntil([&] { return zone->gems.empty() && !miner->isMining; });

    WalkTo(12.0f);
    SceneObject* spawn = Named("MoneySpawn");
    ASSERT_NE(spawn, nullptr);
    spawn->GetTransform().SetPosition(miner->GetTransform().Position());
    StepUntil([&] { return InternalAppData::CurrentMoney() > 0; }, 900);
    ASSERT_GT(InternalAppData::CurrentMoney(), 0) << "the miner never picked a bundle up";
    EXPECT_FALSE(area->moneyDeployed);
    Step(3);
    EXPECT_EQ(manager->tutorialStage, 3) << "the sale went unseen by the selling stage";
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"UpgradeTutorialPanel"});
    ExpectArrowOver(shop->activator.Get());
}

// A player with nothing left to buy (the last kind, head and handle at their
// highest levels) could never make the purchase the upgrade stage waits for:
// the stage counts as done and the tutorial ends with the sale. One level
// still for sale keeps the stage waiting for it.
struct UpgradeStageCase {
    const char* name;
    int handleLevel; // the fixture's Diamond has head levels 0-3, handle levels 0-2
    int stageAfterSale;
};

class UpgradeStageTest : public TutorialTest, public testing::WithParamInterface<UpgradeStageCase> {};

TEST_P(UpgradeStageTest, EndsAtOnceOnlyWhenTheShopHasNothingLeft)
{
    const UpgradeStageCase& c = GetParam();
    engine::PreferenceStore::Shared().SetInt("PickaxeIndex", 3);
    engine::PreferenceStore::Shared().SetInt("Diamondtop", 3);
    engine::PreferenceStore::Shared().SetInt("Diamondbot", c.handleLevel);
    BuildAndMineTwoCrystals();
    ASSERT_EQ(manager->tutorialStage, TutorialManager::SELL_STAGE);
    StepUntil([&] { return zone->gems.empty() && !miner->isMining; });
    WalkTo(12.0f);
    StepUntil([&] { return manager->tutorialStage != TutorialManager::SELL_STAGE; }, 900);
    Step(3);
    EXPECT_EQ(manager->tutorialStage, c.stageAfterSale);
    if (c.stageAfterSale == TutorialManager::FINISHED_STAGE) {
        EXPECT_TRUE(ShownPanels().empty());
        EXPECT_TRUE(Arrows().empty());
        EXPECT_TRUE(manager->tutorialFinished);
    } else {
        EXPECT_EQ(ShownPanels(), std::vector<std::string>{"UpgradeTutorialPanel"});
        ExpectArrowOver(shop->activator.Get());
        EXPECT_FALSE(manager->tutorialFinished);
    }
}

INSTANTIATE_TEST_SUITE_P(Shop, UpgradeStageTest,
                         testing::Values(UpgradeStageCase{"EverythingBought", 2, TutorialManager::FINISHED_STAGE},
                                         UpgradeStageCase{"OneHandleLevelLeft", 1, TutorialManager::UPGRADE_STAGE}),
                         [](const testing::TestParamInfo<UpgradeStageCase>& info) { return info.param.name; });

// The arrow faces the camera, bobs one unit down and back, wears its colour,
// and pulses the border of the indicator it points at; once it goes, the
// border keeps the colour it had. The next stage's arrow (the same copy,
// moved and switched on again) starts over as a new one would.
TEST_F(TutorialTest, ArrowFacesTheCameraBobsAndPulsesTheBorder)
{
    const auto expectLikeNew = [&](Arrow* arrow, Activator* indicator) {
        Step(2); // its first frame, then the end of that frame
        Transform& t = arrow->GetTransform();
        const Vec3 p = indicator->GetTransform().Position();

        // Turned about the vertical axis only, toward the camera.
        const Vec3 cam = Named("Camera")->GetTransform().Position();
        Vec3 toCam = cam - t.Position();
        toCam.y = 0;
        const Vec3 forward = t.Forward();
        EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
        EXPECT_NEAR(Vec3::Dot(forward, toCam.Normalized()), 1.0f, 1e-3f);

        Color colour;
        ASSERT_TRUE(arrow->unifiedRenderer->TryGetPropertyValue(Arrow::COLOR_PROPERTY, colour, -1, false));
        EXPECT_EQ(colour, arrow->myColor);

        // The bob: one unit down along its up axis and back, every half second.
        const float top = p.y + manager->arrowHeight;
        float lowest = top;
        float highest = top - 2.0f;
        for (int i = 0; i < 60; ++i) {
            Step();
            lowest = std::min(lowest, t.Position().y);
            highest = std::max(highest, t.Position().y);
        }
        EXPECT_NEAR(lowest, top - 1.0f, 0.02f);
        EXPECT_NEAR(highest, top, 0.02f);
        EXPECT_NEAR(t.Position().x, p.x, 1e-3f);

        // The miner is not in this zone, so its border shows the pulse
        // alone: toward the arrow's red.
        SpriteRenderer* border = indicator->border.Get();
        Step(30);
        EXPECT_GT(border->color.r, 0.9f);
        EXPECT_LT(border->color.b, 0.1f);
    };

    Build();
    Step(3);
    button->OnPointerDown();
    Step();
    button->OnPointerUp();
    ASSERT_EQ(Arrows().size(), 1u);
    Arrow* first = Arrows()[0];
    {
        SCOPED_TRACE("the mining stage's arrow");
        expectLikeNew(first, zone->activator.Get());
    }

    // Mid-bob and mid-pulse, the mining stage ends: the arrow moves on to
    // the selling area.
    SpriteRenderer* mineBorder = zone->activator->border.Get();
    Step(13);
    WalkTo(4.0f);
    StepUntil([&] { return manager->tutorialStage == TutorialManager::SELL_STAGE; });
    ASSERT_EQ(Arrows().size(), 1u);
    Arrow* next = Arrows()[0];
    EXPECT_EQ(next, first) << "the same copy, not a new one";
    const Color kept = mineBorder->color;
    {
        SCOPED_TRACE("the selling stage's arrow");
        expectLikeNew(next, area->activator.Get());
    }
    EXPECT_EQ(mineBorder->color, kept) << "the mine's border keeps the colour it had";

    Destroy(&next->GetObject());
    Step();
    SpriteRenderer* sellBorder = area->activator->border.Get();
    const Color keptToo = sellBorder->color;
    Step(20);
    EXPECT_EQ(sellBorder->color, keptToo);
}

} // namespace
