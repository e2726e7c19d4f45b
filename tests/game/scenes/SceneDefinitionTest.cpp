/*
 * Steps a small world frame by frame to check how a scene definition brings up, restarts and
 * toggles the boot, UI and gameplay scenes. The fixture's content supplies the configuration, and
 * startup runs as frames are stepped, so a scene loaded or a name changed before the first step
 * counts as part of the starting state. The tests then compare the list of loaded scenes, the
 * active scene, the log, and the names collected in `started` and `finished`. A restart replaces a
 * scene by another copy of the same name, so those tests also hold handles and instance ids to
 * tell old from new.
 */
#include <gtest/gtest.h>

#include "support/SceneHandlerFixture.h"
#include "engine/core/Scene.h"
#include "game/flow/GameManager.h"
#include "game/scenes/SceneDefinition.h"
#include "game/scenes/SceneHandlerConfig.h"

using namespace engine;

namespace {
using Names = std::vector<std::string>;

// The names keep the order of the world's list and a scene loaded twice appears twice, so
// comparing the result checks order and duplicates as well as presence.
std::vector<std::string> SceneNames(const World& world)
{
    std::vector<std::string> names;
    for (const Scene* s : world.LoadedScenes())
        names.push_back(s->Name());
    return names;
}
} // namespace

class SceneDefinitionTest : public SceneHandlerTest {
protected:
    void SetUp() override { Prepare(Content::WithDefinition, true); }

    // The reference is to the object the configuration points at, not a copy, so a field changed
    // through it stays changed until it is written back.
    SceneDefinition& Definition()
    {
        auto* d = dynamic_cast<SceneDefinition*>(SceneHandler::Config()->definition);
        EXPECT_NE(d, nullptr);
        return *d;
    }
    // Names alone are not enough during a restart: the old gameplay copy still answers to its name
    // while the new one loads. The empty operation list shows that no load is pending either.
    bool AllLoaded() const
    {
        return SceneHandler::IsSceneLoaded("Boot") && SceneHandler::IsSceneLoaded("UI") &&
               SceneHandler::IsSceneLoaded("Gameplay") && SceneHandler::ActiveOperations().empty();
    }
    // Gives null both for no manager and for more than one, so a non-null result also proves that
    // the old and new gameplay scenes are not both still present.
    GameManager* CurrentGameManager() const
    {
        std::vector<GameManager*> found;
        world.FindComponents(found);
        return found.size() == 1 ? found.front() : nullptr;
    }
};

TEST_F(SceneDefinitionTest, FirstFrameBringsUpBootUiAndGameplay)
{
    Step();
    // The boot scene is loaded at once; the other two start in the same frame.
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("Boot"));
    EXPECT_EQ(started, (Names{"UI", "Gameplay"}));
    StepUntil([&] { return AllLoaded(); });
    EXPECT_TRUE(AllLoaded());
    // One entry for two loads: the end is announced when the last pending operation is released,
    // not once per scene.
    EXPECT_EQ(finished, Names{"Gameplay"});
    EXPECT_EQ(SceneNames(world), (Names{"Boot", "UI", "Gameplay"}));
    Step(2);
    EXPECT_EQ(Loader().GetActiveScene().Name(), "Gameplay");
}

// The scenes are in place before the first frame, so startup finds nothing to do. Scenes loaded
// through LoadNow do not show up in `started`, which is why the list can be expected empty.
TEST_F(SceneDefinitionTest, ScenesAlreadyLoadedAreNotLoadedAgain)
{
    LoadNow("Boot");
    LoadNow("UI");
    LoadNow("Gameplay");
    Step(5);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(SceneNames(world), (Names{"Boot", "UI", "Gameplay"}));
}

TEST_F(SceneDefinitionTest, BootAlreadyLoadedIsKept)
{
    const SceneHandle boot = LoadNow("Boot");
    StepUntil([&] { return AllLoaded(); });
    // The handle belongs to the copy loaded by hand. Its staying loaded rules out a swap for
    // another scene of the same name, which the list of names could not show.
    EXPECT_TRUE(boot.IsLoaded());
    EXPECT_EQ(SceneNames(world), (Names{"Boot", "UI", "Gameplay"}));
}

TEST_F(SceneDefinitionTest, RestartReplacesGameplayAndRefillsTheUiScenesSubscribers)
{
    StepUntil([&] { return AllLoaded(); });
    const SceneHandle oldGameplay = Loader().GetSceneByName("Gameplay");
    const SceneHandle ui = Loader().GetSceneByName("UI");
    GameManager* first = CurrentGameManager();
    ASSERT_NE(first, nullptr);
    // The id is copied now because the first manager goes away with its scene and must not be read
    // through the pointer after the restart.
    const uint64_t firstId = first->InstanceId();
    // The watcher sits in the UI scene, which the restart leaves alone, so this pointer stays
    // usable afterwards.
    auto* watcher = ui.Get()->RootObjects().front()->GetComponent<GameManagerWatcher>();
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->gameManager.Get(), first);

    Definition().RestartGame();
    // The old handle must have become invalid too, as AllLoaded asks by name and cannot tell the
    // two copies apart.
    StepUntil([&] { return !oldGameplay.IsValid() && AllLoaded(); });
    Step(2);
    GameManager* second = CurrentGameManager();
    ASSERT_NE(second, nullptr);
    // Ids are compared rather than addresses, since a new object may be placed where the old one
    // was.
    EXPECT_NE(second->InstanceId(), firstId);
    EXPECT_EQ(watcher->gameManager.Get(), second);
    EXPECT_TRUE(ui.IsLoaded()); // the UI scene stays as it is
    EXPECT_EQ(Loader().GetActiveScene().Name(), "Gameplay");
    EXPECT_NE(Loader().GetActiveScene(), oldGameplay);
}

TEST_F(SceneDefinitionTest, RestartWhileGameplayIsStillLoadingIsRefused)
{
    Step();
    // These two checks pin the state the test depends on: the scene is listed because its load has
    // begun, but it does not yet count as loaded.
    ASSERT_TRUE(SceneHandler::IsSceneLoaded("Gameplay", false, false));
    ASSERT_FALSE(SceneHandler::IsSceneLoaded("Gameplay"));
    Definition().RestartGame();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Replace Scene ignored. (Scene to replace does not exists or not loaded)"));
    StepUntil([&] { return AllLoaded(); });
    Step(3);
    EXPECT_EQ(CountScenes("Gameplay"), 1);
}

// Startup with the boot and UI scenes in place adds just the gameplay scene and makes it active.
TEST_F(SceneDefinitionTest, RestartWithoutGameplayLoadsItAndMakesItActive)
{
    LoadNow("Boot");
    LoadNow("UI");
    Step(); // nothing is missing but the gameplay scene
    StepUntil([&] { return AllLoaded(); });
    Step(2);
    EXPECT_EQ(Loader().GetActiveScene().Name(), "Gameplay");
    EXPECT_EQ(started, Names{"Gameplay"});
}

TEST_F(SceneDefinitionTest, DefaultScenesWithoutTheUiReloadOnlyGameplay)
{
    StepUntil([&] { return AllLoaded(); });
    const SceneHandle ui = Loader().GetSceneByName("UI");
    const SceneHandle gameplay = Loader().GetSceneByName("Gameplay");
    // Startup has already announced both scenes. Clearing the list leaves only what the reload
    // below starts.
    started.clear();
    Definition().LoadDefaultScenes(true);
    StepUntil([&] { return !gameplay.IsValid() && AllLoaded(); });
    EXPECT_EQ(started, Names{"Gameplay"});
    EXPECT_TRUE(ui.IsLoaded());
    EXPECT_FALSE(gameplay.IsValid());
}

TEST_F(SceneDefinitionTest, ToggleUiUnloadsAndReloadsIt)
{
    StepUntil([&] { return AllLoaded(); });
    Definition().ToggleUiScene();
    // The last argument set to false also accepts a scene that is not fully loaded, so a false
    // result means it has left the list altogether.
    StepUntil([&] { return !SceneHandler::IsSceneLoaded("UI", false, false); });
    EXPECT_FALSE(SceneHandler::IsSceneLoaded("UI", false, false));
    Definition().ToggleUiScene();
    StepUntil([&] { return SceneHandler::IsSceneLoaded("UI"); });
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("UI"));
    EXPECT_EQ(Definition().GetScene_Gameplay(), "Gameplay");
}

// One name field to blank: `field` is its name as the error message shows it, `name` the member to
// blank, and `other` the scene that must come up regardless.
struct EmptyNameCase {
    const char* field;
    std::string SceneDefinition::*name;
    const char* other;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const EmptyNameCase& c, std::ostream* os) { *os << c.field; }

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class EmptySceneName : public SceneDefinitionTest, public testing::WithParamInterface<EmptyNameCase> {};

// An empty name would match every scene, the boot scene first: it is refused
// with an error naming the field, and the other scene still comes up.
TEST_P(EmptySceneName, IsRefusedAndTheBootSceneStays)
{
    const EmptyNameCase& c = GetParam();
    SceneDefinition& definition = Definition();
    const std::string kept = definition.*c.name;
    // Blanked before the first step, so startup already meets the empty name.
    definition.*c.name = "";
    // AllLoaded cannot serve here because one of its three scenes never arrives.
    StepUntil([&] { return SceneHandler::IsSceneLoaded(c.other) && SceneHandler::ActiveOperations().empty(); });
    Step(2);
    EXPECT_EQ(SceneNames(world), (Names{"Boot", c.other}));
    EXPECT_EQ(log.Count(LogLevel::Error, std::string("`") + c.field + "` names no scene"), 1);

    // Nor do the toggle and the restart touch the boot scene.
    definition.ToggleUiScene();
    definition.RestartGame();
    Step(5);
    EXPECT_EQ(CountScenes("Boot"), 1);
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("Boot"));
    definition.*c.name = kept; // the definition asset outlives the test
}

INSTANTIATE_TEST_SUITE_P(Fields, EmptySceneName,
                         testing::Values(EmptyNameCase{"uiScene", &SceneDefinition::uiScene, "Gameplay"},
                                         EmptyNameCase{"gameplayScene", &SceneDefinition::gameplayScene, "UI"}),
                         [](const testing::TestParamInfo<EmptyNameCase>& info) { return std::string(info.param.field); });

TEST(SceneDefinitionFields, SceneNamesCarryTheScenePickersMark)
{
    const TypeInfo& type = SceneDefinition::StaticType();
    for (const char* field : {"gameplayScene", "uiScene"}) {
        const FieldInfo* f = type.FindField(field);
        ASSERT_NE(f, nullptr) << field;
        EXPECT_TRUE(f->HasMark(SCENE_ATTRIBUTE)) << field;
    }
    // The counterexample: a field that holds no scene name does not carry the mark.
    EXPECT_FALSE(type.FindField("reloadGameplayOnStartup")->HasMark(SCENE_ATTRIBUTE));
}

// Uses the base fixture without the definition content, so the configuration lookup fails with an
// error and the boot scene is left alone.
TEST_F(SceneHandlerTest, MissingConfigurationLoadsNothingBeyondWhatIsLoaded)
{
    const SceneHandle boot = LoadNow("Boot");
    Step(5);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not load configuration of type `SceneHandlerConfig`"));
    EXPECT_EQ(SceneNames(world), Names{"Boot"});
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(boot.IsLoaded());
}

class GameContentStartUp : public SceneHandlerTest {
protected:
    void SetUp() override { Prepare(Content::GameContent, true); }
};

// The game's own boot, UI and gameplay scenes and its configuration.
TEST_F(GameContentStartUp, BringsUpTheGamesScenes)
{
    StepUntil([&] { return SceneHandler::IsSceneLoaded("Gameplay") && SceneHandler::ActiveOperations().empty(); });
    Step(2);
    EXPECT_EQ(SceneNames(world), (Names{"Boot", "UI", "Gameplay"}));
    EXPECT_EQ(Loader().GetActiveScene().Name(), "Gameplay");
    std::vector<GameManager*> managers;
    world.FindComponents(managers);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers.front()->GUID(), "2c7fc49c-ce0c-4967-9ad3-e4ba89d62374");
    // Startup has to get through the game's content without a single logged error, not merely end
    // with the right scenes.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
