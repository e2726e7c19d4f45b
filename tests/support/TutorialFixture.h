#pragma once
// The tutorial in the loop's fixture scene (tests/game/tutorial/data): a track
// past a mine zone, a selling area and a shop, with the tutorial's manager,
// panels, tapping hand and arrow template added. The miner is walked by
// pressing and releasing the movement button.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneTemplate.h"
#include "game/economy/UpgradeButton.h"
#include "game/mining/Activator.h"
#include "game/tutorial/Arrow.h"
#include "game/tutorial/MovementTutorial.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialPanel.h"
#include "support/LoopFixture.h"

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
        engine::SceneTemplate::UnloadAll();
        engine::AssetPaths::SetRoot(TutorialData());
        engine::BuildSceneList list;
        list.Add("Tutorial", "scenes/Tutorial.json");
        engine::BuildSceneList::SetCurrent(list);
    }

    void TearDown() override
    {
        engine::SceneTemplate::UnloadAll();
        LoopTest::TearDown();
    }

    // Builds the scene; no frame has run yet.
    void Build()
    {
        engine::SceneHandle handle = world.System<engine::SceneLoader>().LoadScene("Tutorial");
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
        ASSERT_TRUE(miner && stack && zone && area && shop && ui && button && manager && panels)
            << "the fixture scene lacks one of the loop's or the tutorial's components";
        hand = Find<MovementTutorial>();
        ASSERT_TRUE(hand) << "the fixture scene has no tapping hand";
    }

    // Builds the scene, taps the movement button once, walks into the mine
    // and stands there until two crystals are on the stack.
    void BuildAndMineTwoCrystals()
    {
        Build();
        Step(3);
        button->OnPointerDown();
        Step();
        button->OnPointerUp();
        WalkTo(4.0f);
        StepUntil([&] { return stack->gemList.size() >= 2; });
        Step(3);
    }

    engine::SceneObject* Named(const char* name)
    {
        for (engine::Scene* scene : world.LoadedScenes())
            for (engine::SceneObject* root : scene->RootObjects())
                if (engine::Transform* found = FindIn(root->GetTransform(), name))
                    return &found->GetObject();
        return nullptr;
    }
    static engine::Transform* FindIn(engine::Transform& t, std::string_view name)
    {
        if (t.GetObject().Name() == name)
            return &t;
        for (engine::Transform* child : t.Children())
            if (engine::Transform* found = FindIn(*child, name))
                return found;
        return nullptr;
    }

    // The panels shown, by name.
    std::vector<std::string> ShownPanels()
    {
        std::vector<std::string> shown;
        for (const char* name : {"MovementPanel", "MinePanel", "SellPanel", "UpgradeTutorialPanel"})
            if (engine::SceneObject* panel = Named(name); panel && panel->ActiveSelf())
                shown.emplace_back(name);
        return shown;
    }

    // The arrows shown (the tutorial keeps its arrow switched off between stages).
    std::vector<Arrow*> Arrows()
    {
        std::vector<Arrow*> shown;
        for (Arrow* a : FindAll<Arrow>(true))
            if (a->GetObject().ActiveInHierarchy())
                shown.push_back(a);
        return shown;
    }

    // The arrow hovers over `indicator` (it bobs up to one unit below its height).
    void ExpectArrowOver(const Activator* indicator)
    {
        const std::vector<Arrow*> arrows = Arrows();
        ASSERT_EQ(arrows.size(), 1u) << "one arrow at a time";
        const engine::Vec3 at = arrows[0]->GetTransform().Position();
        const engine::Vec3 p = indicator->GetTransform().Position();
        EXPECT_NEAR(at.x, p.x, 1e-3f);
        EXPECT_NEAR(at.z, p.z, 1e-3f);
        EXPECT_LE(at.y, p.y + manager->arrowHeight + 1e-3f);
        EXPECT_GE(at.y, p.y + manager->arrowHeight - 1.0f - 1e-3f);
        EXPECT_EQ(arrows[0]->activator.Get(), indicator);
    }

    // The shop's upgrade button on the object of that name.
    static UpgradeButton* ButtonOn(engine::World& world, const char* objectName)
    {
        std::vector<UpgradeButton*> buttons;
        world.FindComponents(buttons, true);
        for (UpgradeButton* b : buttons)
            if (b->GetObject().Name() == objectName)
                return b;
        return nullptr;
    }

    TutorialManager* manager = nullptr;
    TutorialPanel* panels = nullptr;
    MovementTutorial* hand = nullptr;
};
