/*
 * Tests the game manager's flow from start through win, loss, next level and restart, along with
 * its effect on the time scale. Setup builds a fresh resource folder and preference store on disk,
 * where a small configuration leads to a definition class that only counts restarts. Event
 * handlers write what they see into one list of strings, so a test checks both which events came
 * and in what order. The resource root and the store are shared beyond one test, so teardown
 * closes the store and points the root back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Resources.h"
#include "engine/core/TypeRegistry.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/tween/Tweens.h"
#include "game/core/ConfigHandler.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/core/PersistentBehaviourSetup.h"
#include "game/flow/GameManager.h"
#include "game/persistence/InternalAppData.h"
#include "game/scenes/BaseSceneHandlerDefinition.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

int restarts = 0;

// Stands in for the scene definition: counts the restarts it is asked for.
class CountingDefinition : public BaseSceneHandlerDefinition {
    ENGINE_OBJECT(CountingDefinition)
public:
    void RestartGame() override { ++restarts; }
};

std::filesystem::path TestRoot()
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    return std::filesystem::temp_directory_path() / ("miner-flow-" + std::to_string(::getpid()));
}

} // namespace

ENGINE_DEFINE_TYPE(CountingDefinition, BaseSceneHandlerDefinition) {}

class GameFlow : public WorldTest {
protected:
    void SetUp() override
    {
        // The counter lives outside the fixture and would carry over from the test before.
        restarts = 0;
        std::filesystem::remove_all(TestRoot());
        const auto res = TestRoot() / "resources";
        std::filesystem::create_directories(res / "Configurations");
        // The stream is a temporary: it closes at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(res / "Configurations/SceneHandlerConfig.json")
            << R"({"class": "SceneHandlerConfig", "fields": {"bootScene": "Boot", "definition": {"asset": "Definition"}}})";
        std::ofstream(res / "Definition.json") << R"({"class": "CountingDefinition"})";
        TypeModule m;
        m.name = "GameFlowTest";
        m.types = {&CountingDefinition::StaticType()};
        // Definition.json names its class as text, so the type has to be registered before the
        // definition is loaded.
        TypeRegistry::Get().AddModule(m);
        Resources::SetRoot(res);
        ConfigHandler::ClearCache();
        PreferenceStore::Shared().Open(TestRoot() / "prefs.db");

        world.CreateScene("Gameplay");
        PersistentBehaviourSetup::CreatePersistentInstance(Korvo::DependencyManager::StaticType());
        gm = Make("GameManager")->AddComponent<GameManager>();
        // Records the state as it is during the event, which shows whether the change came before
        // or after it.
        gm->OnGameStarted.Subscribe([this] { seen.push_back("started:" + StateName(gm->CurrentGameState())); });
        gm->OnGameStateChanged.Subscribe([this](GameState s) { seen.push_back("state:" + StateName(s)); });
        gm->OnGameFinished.Subscribe([this](GameOutcome o) { seen.push_back("finished:" + std::to_string(int(o))); });
    }
    void TearDown() override
    {
        // The database lies inside the folder removed below, so it is closed first.
        PreferenceStore::Shared().Close();
        Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources");
        ConfigHandler::ClearCache();
        std::filesystem::remove_all(TestRoot());
    }
    static std::string StateName(GameState s)
    {
        switch (s) {
        case GameState::Intro: return "Intro";
        case GameState::InGame: return "InGame";
        case GameState::GameOver: return "GameOver";
        case GameState::Pause: return "Pause";
        }
        return "?";
    }
    GameManager* gm = nullptr;
    std::vector<std::string> seen;
};

TEST_F(GameFlow, StartRaisesStartedBeforeTheStateChanges)
{
    EXPECT_EQ(gm->CurrentGameState(), GameState::Intro);
    EXPECT_FLOAT_EQ(world.time.timeScale, 1.0f) << "a new manager does not touch the time scale";
    gm->StartGame();
    EXPECT_EQ(seen, (std::vector<std::string>{"started:Intro", "state:InGame"}));
    EXPECT_TRUE(gm->GameIsActive());
    gm->StartGame(); // no guard
    // Two events for each of the two calls: the second start raises both again.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(GameFlow, FirstOutcomeWinsAndVictoryAdvancesTheLevelOnce)
{
    InternalAppData::SetCurrentLevelIndex(2);
    gm->WinGame();
    gm->WinGame();
    gm->LoseGame();
    // Three calls leave one state change and one outcome, 0 for the victory; the later defeat adds
    // nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"state:GameOver", "finished:0"}));
    EXPECT_EQ(InternalAppData::CurrentLevelIndex(), 3);
    EXPECT_FLOAT_EQ(world.time.timeScale, 1.0f);
}

TEST_F(GameFlow, DefeatLeavesTheLevelAndCanFinishFromIntro)
{
    InternalAppData::SetCurrentLevelIndex(4);
    gm->LoseGame();
    EXPECT_EQ(InternalAppData::CurrentLevelIndex(), 4);
    EXPECT_EQ(gm->CurrentGameState(), GameState::GameOver);
    EXPECT_EQ(seen.back(), "finished:1");
}

TEST_F(GameFlow, TimeScaleFollowsTheStateUnlessSwitchedOff)
{
    gm->StartGame();
    EXPECT_FLOAT_EQ(world.time.timeScale, 1.0f);

    // A value other than the 1 seen after a start, so that a write of 1 by the calls below would
    // show.
    world.time.timeScale = 0.25f;
    gm->affectTimeScale = false;
    gm->StartGame();
    gm->WinGame();
    EXPECT_FLOAT_EQ(world.time.timeScale, 0.25f) << "never written";
}

TEST_F(GameFlow, ProgressAdvancesTheLevelThenRestarts)
{
    InternalAppData::SetCurrentLevelIndex(4);
    gm->ProgressToNextLevel();
    EXPECT_EQ(InternalAppData::CurrentLevelIndex(), 5);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(gm->CurrentGameState(), GameState::Intro) << "restart does not change the state";
    EXPECT_TRUE(seen.empty());
}

TEST_F(GameFlow, RestartKillsRunningTweensWithoutCompletingThem)
{
    SceneObject* mover = Make("mover");
    bool completed = false;
    Tween t = Tweens::Move(mover->GetTransform(), {10, 0, 0}, 1.0f).OnComplete([&] { completed = true; });
    Step(10);
    const Vec3 halfway = mover->GetTransform().Position();
    gm->RestartGame();
    // 120 frames are two seconds, twice the tween's length: a tween that survived the restart
    // would have completed by now.
    Step(120);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_TRUE(Near(mover->GetTransform().Position(), halfway)) << "no tween jumps to its end";
    EXPECT_EQ(restarts, 1);
}

TEST_F(GameFlow, RestartWithoutConfigurationDoesNotFail)
{
    // Setup never creates this folder, so the restart finds no configuration and reaches no
    // definition.
    Resources::SetRoot(TestRoot() / "empty");
    ConfigHandler::ClearCache();
    gm->RestartGame();
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not load configuration of type `SceneHandlerConfig`"));
}
