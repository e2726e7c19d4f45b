/*
 * Checks the replacement of one loaded scene by another or by a fresh copy of itself. In a
 * successful replacement the new scene loads beside the old one, and the completion callback runs
 * once the old one is gone. Refusals are recognised by their log text and by the old handle
 * staying loaded. After a failed replacement the tests try again with the same handle, because a
 * scene left marked for unloading would block every later restart.
 */
#include <gtest/gtest.h>

#include "support/SceneHandlerFixture.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {
constexpr const char* NOT_LOADED = "Replace Scene ignored. (Scene to replace does not exists or not loaded)";
// Also logged when the scene is already being replaced, so it can appear while other scenes are
// loaded.
constexpr const char* ONLY_ONE = "Replace Scene ignored. (Could not unload scene. Probably it is the only one left loaded)";
} // namespace

TEST_F(SceneHandlerTest, ReplacementLoadsBesideTheOldCopyAndActivatesWhenItIsGone)
{
    LoadNow("Boot");
    const SceneHandle old = LoadNow("Gameplay");
    // Tracks an object of the old scene apart from the scene handle, so the callback can check
    // that the contents are gone too.
    const Ref<SceneObject> oldRoot(old.Get()->RootObjects().front());

    int completions = 0;
    bool oldGoneAtCompletion = false;
    std::string activeAtCompletion;
    SceneHandler::ReplaceWithSameScene(
        old,
        [&] {
            ++completions;
            oldGoneAtCompletion = !old.IsValid() && !oldRoot;
            activeAtCompletion = Loader().GetActiveScene().Name();
        },
        [](SceneLoadSettings& s) { s.markActive = true; });
    // No frame has been stepped yet: the start is announced, and the second copy listed, within
    // the call itself.
    EXPECT_EQ(started, std::vector<std::string>{"Gameplay"});
    ASSERT_EQ(CountScenes("Gameplay"), 2);

    // While the new copy loads, both exist and the old one still runs.
    int framesSideBySide = 0;
    // The predicate also does the counting, sampling the state as frames go by, and stops once the
    // callback has run.
    StepUntil([&] {
        if (old.IsLoaded() && CountScenes("Gameplay") == 2)
            ++framesSideBySide;
        return completions > 0;
    });
    EXPECT_GE(framesSideBySide, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(oldGoneAtCompletion);
    EXPECT_EQ(activeAtCompletion, "Gameplay");
    EXPECT_EQ(CountScenes("Gameplay"), 1);
    EXPECT_NE(Loader().GetActiveScene(), old);
    EXPECT_TRUE(Loader().GetActiveScene().IsLoaded());
    EXPECT_EQ(finished, std::vector<std::string>{"Gameplay"});
    // Further frames would expose a callback that runs a second time.
    Step(3);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Replace Scene ignored"));
}

TEST_F(SceneHandlerTest, ReplacementOfASceneThatIsNotLoadedIsIgnored)
{
    LoadNow("Boot");
    // Three ways of not being loaded follow: an empty handle, a lookup of a scene that was never
    // loaded, and a load in progress. Each logs the message once, which makes the count of 3.
    SceneHandler::ReplaceScene(SceneHandle(), "Gameplay");
    SceneHandler::ReplaceWithSameScene(Loader().GetSceneByName("UI"));
    // Still loading counts as not loaded.
    auto loading = SceneHandler::LoadSingle("Gameplay");
    SceneHandler::ReplaceWithSameScene(loading->operation->Scene());
    EXPECT_EQ(log.Count(LogLevel::Info, NOT_LOADED), 3);
    StepUntil([&] { return loading->operation->IsDone(); });
    Step(3);
    EXPECT_EQ(CountScenes("Gameplay"), 1);
    // The one entry comes from the plain LoadSingle. None of the refused replacements began a
    // load.
    EXPECT_EQ(started, std::vector<std::string>{"Gameplay"});
}

TEST_F(SceneHandlerTest, ReplacementOfTheOnlyLoadedSceneIsIgnored)
{
    // The boot scene is deliberately absent, leaving no other scene to remain if this one were
    // unloaded.
    const SceneHandle only = LoadNow("Gameplay");
    SceneHandler::ReplaceWithSameScene(only);
    EXPECT_TRUE(log.Contains(LogLevel::Info, ONLY_ONE));
    Step(3);
    EXPECT_TRUE(only.IsLoaded());
    EXPECT_EQ(CountScenes("Gameplay"), 1);
    EXPECT_TRUE(started.empty());
}

TEST_F(SceneHandlerTest, ReplacementByASceneTheBuildDoesNotKnowKeepsTheOldOne)
{
    LoadNow("Boot");
    const SceneHandle old = LoadNow("Gameplay");
    // The name is turned down before any load begins, so the message is already in the log when
    // the call returns.
    SceneHandler::ReplaceScene(old, "Nowhere");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Replace Scene ignored. (Scene to load \"Nowhere\" is not in the build's scene list)"));
    Step(3);
    EXPECT_TRUE(old.IsLoaded());
    // The old copy is not left half-unloaded: it can still be replaced.
    SceneHandler::ReplaceWithSameScene(old);
    StepUntil([&] { return !old.IsValid() && CountScenes("Gameplay") == 1 && SceneHandler::IsSceneLoaded("Gameplay"); });
    EXPECT_FALSE(old.IsValid());
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("Gameplay"));
}

TEST_F(SceneHandlerTest, ReplacementByAnotherScene)
{
    LoadNow("Boot");
    const SceneHandle ui = LoadNow("UI");
    bool done = false;
    // The old and new names differ here, so plain lookups by name are enough to tell the scenes
    // apart.
    SceneHandler::ReplaceScene(ui, "Gameplay", [&] { done = true; });
    StepUntil([&] { return done; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(ui.IsValid());
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("Gameplay"));
    // Without markActive the active scene is not changed to the new one.
    EXPECT_EQ(Loader().GetActiveScene().Name(), "Boot");
}

TEST_F(SceneHandlerTest, ReplacementWhoseNewCopyIsRefusedKeepsTheOldOne)
{
    LoadNow("Boot");
    const SceneHandle old = LoadNow("Gameplay");
    bool completed = false;
    // Unlike an unknown name, this scene does begin to load and fails only when its file is read,
    // after the replacement is under way.
    SceneHandler::ReplaceScene(old, "Broken", [&] { completed = true; });
    // Waits on the operation list, since the completion callback does not run for a failed load.
    StepUntil([&] { return SceneHandler::ActiveOperations().empty(); });
    Step(3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "scenes/Broken.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Replace Scene stopped: \"Broken\" could not be loaded"));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(old.IsLoaded());
    // The end of loading is announced even though the scene was refused, so whoever waits for it
    // is not left hanging.
    EXPECT_EQ(finished, std::vector<std::string>{"Broken"});

    // The old copy is not left held for unloading: a later replacement works.
    SceneHandler::ReplaceWithSameScene(old);
    StepUntil([&] { return !old.IsValid() && SceneHandler::IsSceneLoaded("Gameplay"); });
    EXPECT_FALSE(old.IsValid());
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("Gameplay"));
}

// Two restarts in one frame (a double tap): the second finds the scene already
// on its way out and is ignored, so exactly one fresh copy arrives.
TEST_F(SceneHandlerTest, SecondReplacementInTheSameFrameIsIgnored)
{
    LoadNow("Boot");
    const SceneHandle old = LoadNow("Gameplay");
    SceneHandler::ReplaceWithSameScene(old);
    SceneHandler::ReplaceWithSameScene(old);
    // Boot is loaded as well, so the message does not mean that Gameplay is the last scene. The
    // first call has already claimed it for unloading, and only the second call logs.
    EXPECT_EQ(log.Count(LogLevel::Info, ONLY_ONE), 1);
    StepUntil([&] { return !old.IsValid() && SceneHandler::IsSceneLoaded("Gameplay"); });
    Step(3);
    EXPECT_EQ(CountScenes("Gameplay"), 1);
    EXPECT_EQ(started, std::vector<std::string>{"Gameplay"});
}
