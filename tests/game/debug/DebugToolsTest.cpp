// The control panel, the level control and the frame-rate components.

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/platform/Display.h"
#include "engine/tween/Tweens.h"
#include "game/core/ConfigHandler.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/debug/ControlPanel.h"
#include "game/debug/FPSDisplay.h"
#include "game/debug/FPSUnlock.h"
#include "game/debug/LevelsControl.h"
#include "game/flow/GameManager.h"
#include "game/persistence/InternalAppData.h"
#include "support/SharedPreferenceFolder.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class DebugTools : public WorldTest {
protected:
    // As a member it is built before SetUp() and destroyed after TearDown(), so LevelReload can
    // use its folder in both.
    SharedPreferenceFolder prefs;
};

TEST_F(DebugTools, ControlPanelToggles)
{
    SceneObject* holder = Make("PanelHolder");
    ControlPanel* panel = Make("ControlPanel")->AddComponent<ControlPanel>();
    panel->controlPanelHolderTran = holder;

    holder->SetActive(false);
    panel->ToggleControlPanelButton();
    EXPECT_TRUE(holder->ActiveSelf());
    panel->ToggleControlPanelButton();
    EXPECT_FALSE(holder->ActiveSelf());

    // Initialising hides the panel whatever its state.
    const MethodInfo* initialize = ControlPanel::StaticType().FindMethod("InitializeControlPanel");
    // The method is looked up by its name as a string, so a rename shows up here at run time, not
    // when compiling.
    ASSERT_NE(initialize, nullptr);
    // Both starting states are needed: a mere toggle would also hide a shown panel, but it would
    // show a hidden one.
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown before" : "hidden before");
        holder->SetActive(shown);
        initialize->invoke(panel);
        EXPECT_FALSE(holder->ActiveSelf());
    }
}

TEST_F(DebugTools, ControlPanelAndFrameRateDisplayRemoveThemselvesOnTheirFirstFrame)
{
    SceneObject* panelObject = Make("ControlPanel");
    SceneObject* child = Make("Buttons");
    child->GetTransform().SetParent(&panelObject->GetTransform());
    panelObject->AddComponent<ControlPanel>();
    SceneObject* fpsObject = Make("FPS");
    fpsObject->AddComponent<FPSDisplay>();
    // Taken before the step because the raw pointers dangle once the objects are destroyed, while
    // a Ref then tests false. The child has no component of its own and goes with its parent.
    const Ref<SceneObject> panelRef(panelObject), childRef(child), fpsRef(fpsObject);
    Step();
    EXPECT_FALSE(panelRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(fpsRef);
}

TEST_F(DebugTools, DeleteAllPreferencesEmptiesTheStore)
{
    InternalAppData::SetCurrentMoney(120);
    InternalAppData::SetCurrentLevelIndex(4);
    PreferenceStore::Shared().SetString("SaveGame", "{}");
    ControlPanel* panel = Make("ControlPanel")->AddComponent<ControlPanel>();
    panel->DeleteAllPreferencesButton();
    for (const char* key : {"CurrentMoney", "CurrentLevelIndex", "SaveGame"})
        EXPECT_FALSE(PreferenceStore::Shared().HasKey(key)) << key;
    // With its key gone the balance reads 0, no longer the 120 stored above.
    EXPECT_EQ(InternalAppData::CurrentMoney(), 0);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "ControlPanel"));
}

class LevelReload : public DebugTools {
protected:
    void SetUp() override
    {
        // No scene configuration: a restart kills the tweens but replaces no
        // scene (the test's objects stay).
        Resources::SetRoot(prefs.folder);
        // Cleared after the root has moved, so that no configuration read from the previous root
        // is used again.
        ConfigHandler::ClearCache();
        SceneObject* registry = world.CreateObject("-DependencyManager", world.PersistentScene());
        registry->AddComponent<Korvo::DependencyManager>()->BecomeInstance();
        panelObject = Make("ControlPanel");
        SceneObject* levels = Make("Levels");
        levels->GetTransform().SetParent(&panelObject->GetTransform());
        panel = panelObject->AddComponent<ControlPanel>();
        // Added last, when its object already hangs below the panel's and the ControlPanel is
        // there to be found among its parents.
        control = levels->AddComponent<LevelsControl>();
    }
    void TearDown() override
    {
        // This state is static and outlives the fixture. The root goes back to the normal
        // resources before the cache is cleared, so later tests load their configuration from
        // there.
        Korvo::DependencyManager::ClearAllDependenciesAndCallers();
        Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources");
        ConfigHandler::ClearCache();
    }

    // A running tween: a restart kills every one.
    Tween Running()
    {
        // The tween lasts five seconds and its users step no frame, so it cannot end by itself: if
        // it turns inactive, something killed it.
        return Tweens::Move(Make("Mover")->GetTransform(), {10, 0, 0}, 5.0f);
    }

    SceneObject* panelObject = nullptr;
    ControlPanel* panel = nullptr;
    LevelsControl* control = nullptr;
};

TEST_F(LevelReload, FindsItsControlPanelAmongItsParents)
{
    EXPECT_EQ(control->_controlPanel.Get(), panel);
}

// The level put in the store before the reload, and the one expected afterwards both in the store
// and in the control's counter.
struct ReloadCase {
    int stored;
    int kept;
};

// LevelReload already derives from the test base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class ReloadLevels : public LevelReload, public testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadLevels, StoresTheLevelAndRestarts)
{
    // Reload() needs a registered GameManager to restart the game; without one it only stores the
    // level and warns.
    Make("GameManager")->AddComponent<GameManager>();
    const auto [stored, kept] = GetParam();
    // Written straight to the store, so that Reload() starts from the raw number, even a negative
    // one.
    PreferenceStore::Shared().SetInt("CurrentLevelIndex", stored);
    // No frame runs: the control panel, and the level control beneath it,
    // leave at the end of their first.
    const Tween tween = Running();
    // Shows that the tween was running before the reload, so that its end below can be put down to
    // the restart.
    ASSERT_TRUE(tween.IsActive());
    control->Reload();
    EXPECT_EQ(InternalAppData::CurrentLevelIndex(), kept);
    EXPECT_EQ(control->_levelCounter, kept);
    EXPECT_FALSE(tween.IsActive()) << "the game restarted";
}

// Levels 3 and 0 stay as they are, while -2 is raised to 0 and written back as 0.
INSTANTIATE_TEST_SUITE_P(Levels, ReloadLevels,
                         testing::Values(ReloadCase{3, 3}, ReloadCase{0, 0}, ReloadCase{-2, 0}));

TEST_F(LevelReload, WithoutAGameManagerTheLevelIsStoredAndAWarningSaysWhy)
{
    // No GameManager is made in this test. Its absence may stop the restart but must not lose the
    // stored level.
    InternalAppData::SetCurrentLevelIndex(2);
    control->Reload();
    EXPECT_EQ(InternalAppData::CurrentLevelIndex(), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no GameManager is registered"));
}

class FrameRate : public WorldTest {
protected:
    // Display keeps its state statically, so without the reset a rate or interval set by one test
    // would still be there in HeadlessChangesNothing.
    void TearDown() override { Display::Reset(); }

    FPSUnlock* MakeUnlock(int vsyncCount)
    {
        World::ActivationBatch batch(world); // its components come to life on return
        FPSUnlock* unlock = Make("FPS")->AddComponent<FPSUnlock>();
        // Set while the batch still holds the component back, so that it comes to life with this
        // value instead of its default.
        unlock->vsyncCount = vsyncCount;
        return unlock;
    }
};

TEST_F(FrameRate, FollowsTheDisplayAndAsksForTheSwapInterval)
{
    std::vector<int> asked;
    // Stands in for a display: the first callback reports a rate of 120, the second records each
    // interval asked for and accepts it. It writes to a local by reference, so it must not be
    // called after this test returns.
    Display::SetBackendForTests([] { return std::optional<int>(120); },
                                [&](int interval) {
                                    asked.push_back(interval);
                                    return true;
                                });
    MakeUnlock(1);
    EXPECT_EQ(Display::TargetFrameRate(), 120);
    EXPECT_EQ(Display::SwapInterval(), 1);
    // No frame is stepped here: coming to life is enough to make the request, and it is made once.
    EXPECT_EQ(asked, std::vector<int>{1});

    // Out of range: clamped, with a warning naming the value.
    MakeUnlock(5);
    // The value 5 comes down to 2, the highest interval accepted.
    EXPECT_EQ(Display::SwapInterval(), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "vsyncCount 5"));
}

// Headless there is no video subsystem: nothing is asked and nothing changes.
TEST_F(FrameRate, HeadlessChangesNothing)
{
    MakeUnlock(1);
    EXPECT_EQ(Display::TargetFrameRate(), std::nullopt);
    EXPECT_EQ(Display::SwapInterval(), std::nullopt);
    // A vsyncCount of 1 is in range, and the lack of a display is not reported either, so the log
    // stays empty.
    EXPECT_TRUE(log.entries.empty());
}

} // namespace
