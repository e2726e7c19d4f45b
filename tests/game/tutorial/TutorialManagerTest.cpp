// The tutorial in the loop's fixture scene (tests/game/tutorial/data): a track
// past a mine zone, a selling area and a shop, with the tutorial's manager,
// panels, tapping hand and arrow template added. The miner is walked by
// pressing and releasing the movement button.

#include "support/LoopFixture.h"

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

class TutorialTest : public LoopTest {
protected:
    static std::filesystem::path TutorialData()
    {
        return std::filesystem::path(MINER_TEST_DATA_DIR) / "game/tutorial/data";
    }

    void SetUp() override
    {
        LoopTest::SetUp();
        // The loop's data assets, this folder's scene and templates.
        SceneTemplate::UnloadAll();
        AssetPaths::SetRoot(TutorialData());
        BuildSceneList list;
        list.Add("Tutorial", "scenes/Tutorial.json");
        BuildSceneList::SetCurrent(list);
    }

    void TearDown() override
    {
        SceneTemplate::UnloadAll();
        LoopTest::TearDown();
    }

    // Builds the scene; no frame has run yet.
    void Build()
    {
        SceneHandle handle = world.System<SceneLoader>().LoadScene("Tutorial");
        ASSERT_TRUE(handle.IsValid()) << "the fixture scene did not load";
        world.SetActiveScene(handle.Get());
        miner = Find<PlayerController>();
        stack = Find<Stacking>();
        zone = Find<MineManager>();
        area = Find<ChangingArea>();
        shop = Find<UpgradePub>();
        ui = Find<UiManager>();
        button = Find<MovementButton>();
        manager = Find<TutorialManager>();
        panels = Find<TutorialPanel>();
        ASSERT_TRUE(miner && stack && zone && area && shop && ui && button && manager && panels);
        hand = Find<MovementTutorial>();
        ASSERT_TRUE(hand);
    }

    SceneObject* Named(const char* name)
    {
        for (Scene* scene : world.LoadedScenes())
            for (SceneObject* root : scene->RootObjects())
                if (Transform* found = FindIn(root->GetTransform(), name))
                    return &found->GetObject();
        return nullptr;
    }
    static Transform* FindIn(Transform& t, std::string_view name)
    {
        if (t.GetObject().Name() == name)
            return &t;
        for (Transform* child : t.Children())
            if (Transform* found = FindIn(*child, name))
                return found;
        return nullptr;
    }

    // The panels shown, by name.
    std::vector<std::string> ShownPanels()
    {
        std::vector<std::string> shown;
        for (const char* name : {"MovementPanel", "MinePanel", "SellPanel", "UpgradeTutorialPanel"})
            if (SceneObject* panel = Named(name); panel && panel->ActiveSelf())
                shown.emplace_back(name);
        return shown;
    }

    std::vector<Arrow*> Arrows() { return FindAll<Arrow>(true); }

    // The arrow hovers over `indicator` (it bobs up to one unit below its height).
    void ExpectArrowOver(const Activator* indicator)
    {
        const std::vector<Arrow*> arrows = Arrows();
        ASSERT_EQ(arrows.size(), 1u) << "one arrow at a time";
        const Vec3 at = arrows[0]->GetTransform().Position();
        const Vec3 p = indicator->GetTransform().Position();
        EXPECT_NEAR(at.x, p.x, 1e-3f);
        EXPECT_NEAR(at.z, p.z, 1e-3f);
        EXPECT_LE(at.y, p.y + manager->arrowHeight + 1e-3f);
        EXPECT_GE(at.y, p.y + manager->arrowHeight - 1.0f - 1e-3f);
        EXPECT_EQ(arrows[0]->activator.Get(), indicator);
    }

    TutorialManager* manager = nullptr;
    TutorialPanel* panels = nullptr;
    MovementTutorial* hand = nullptr;
};

UpgradeButton* ButtonOn(World& world, const char* objectName)
{
    std::vector<UpgradeButton*> buttons;
    world.FindComponents(buttons, true);
    for (UpgradeButton* b : buttons)
        if (b->GetObject().Name() == objectName)
            return b;
    return nullptr;
}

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

// The arrow faces the camera, bobs one unit down and back, wears its colour,
// and pulses the border of the indicator it points at; once it goes, the
// border keeps the colour it had.
TEST_F(TutorialTest, ArrowFacesTheCameraBobsAndPulsesTheBorder)
{
    Build();
    Step(3);
    button->OnPointerDown();
    Step();
    button->OnPointerUp();
    ASSERT_EQ(Arrows().size(), 1u);
    Arrow* arrow = Arrows()[0];
    Step(2); // its first frame, then the end of that frame
    Transform& t = arrow->GetTransform();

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
    const float top = manager->arrowHeight; // the mine's indicator stands at height 0
    float lowest = top;
    float highest = -top;
    for (int i = 0; i < 60; ++i) {
        Step();
        lowest = std::min(lowest, t.Position().y);
        highest = std::max(highest, t.Position().y);
    }
    EXPECT_NEAR(lowest, top - 1.0f, 0.02f);
    EXPECT_NEAR(highest, top, 0.02f);
    EXPECT_NEAR(t.Position().x, zone->activator->GetTransform().Position().x, 1e-3f);

    // The miner stays out of the mine zone here, so its border shows the
    // pulse alone: toward the arrow's red.
    SpriteRenderer* border = zone->activator->border.Get();
    Step(30);
    EXPECT_GT(border->color.r, 0.9f);
    EXPECT_LT(border->color.b, 0.1f);

    Destroy(&arrow->GetObject());
    Step();
    const Color kept = border->color;
    Step(20);
    EXPECT_EQ(border->color, kept);
}

} // namespace
