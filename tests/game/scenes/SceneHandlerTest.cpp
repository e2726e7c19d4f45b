/*
 * Exercises loading, looking up and unloading scenes by name, and the handles that control when a
 * load may finish. A load is registered and announced in the call that requests it, then advances
 * as frames are stepped. With manual activation it stops at the ready threshold until its handle,
 * its group or the global release lets it go. The end is announced once per burst of loads, when
 * the last pending operation is released, and a load that fails counts towards that too.
 */
#include <gtest/gtest.h>

#include "support/SceneHandlerFixture.h"
#include "engine/core/Scene.h"
#include "game/scenes/AsyncOperationExtensions.h"
#include "game/scenes/SceneHandlerExtensions.h"

using namespace engine;

namespace {
// A braced empty list cannot be passed to EXPECT_EQ, so the empty vector needs a name.
const std::vector<std::string> NONE;
using Names = std::vector<std::string>;
} // namespace

TEST_F(SceneHandlerTest, ThresholdIsTheSinglePrecisionNinetyPercent)
{
    // Widening the float nearest to 0.9 to double gives exactly this value. A constant stored as a
    // double 0.9 would fail the comparison.
    EXPECT_EQ(static_cast<double>(AsyncOperationExtensions::READY_FOR_ACTIVATION_THRESHOLD), 0.89999997615814209);
    EXPECT_FALSE(AsyncOperationExtensions::IsReadyForActivation(nullptr));
}

TEST_F(SceneHandlerTest, LoadOfAFullyLoadedSceneIsIgnored)
{
    LoadNow("Boot");
    LoadNow("UI");
    auto handle = SceneHandler::LoadSingle("UI");
    // An ignored load still returns a handle, but one without an operation. Callers have to check
    // `operation` before they use it.
    EXPECT_EQ(handle->operation, nullptr);
    EXPECT_FALSE(handle->IsReady());
    Step(3);
    EXPECT_EQ(started, NONE);
    EXPECT_EQ(finished, NONE);
    EXPECT_EQ(CountScenes("UI"), 1);

    // With duplicates allowed a second copy is loaded.
    auto again = SceneHandler::LoadSingle("UI", [](SceneLoadSettings& s) { s.allowDuplicates = true; });
    ASSERT_NE(again->operation, nullptr);
    StepUntil([&] { return again->operation->IsDone(); });
    EXPECT_EQ(CountScenes("UI"), 2);
}

TEST_F(SceneHandlerTest, TwoLoadsInOneFrameAnnounceBothAndFinishOnce)
{
    auto ui = SceneHandler::LoadSingle("UI");
    auto gameplay = SceneHandler::LoadSingle("Gameplay");
    EXPECT_EQ(started, (Names{"UI", "Gameplay"}));
    // Both operations are registered before any frame runs. That is why the first to finish does
    // not empty the list and end the burst early.
    EXPECT_EQ(SceneHandler::ActiveOperations().size(), 2u);
    StepUntil([&] { return ui->operation->IsDone() && gameplay->operation->IsDone(); });
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("UI"));
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("Gameplay"));
    EXPECT_EQ(finished, Names{"Gameplay"}); // the release that emptied the list
    EXPECT_TRUE(SceneHandler::ActiveOperations().empty());
}

// The parameter tells whether Activate is called before the load is ready (true) or after it has
// been held (false).
class ManualActivation : public SceneHandlerTest, public testing::WithParamInterface<bool> {};

TEST_P(ManualActivation, HoldsTheLoadAtNinetyPercentUntilActivated)
{
    const bool activateEarly = GetParam();
    auto handle = SceneHandler::LoadSingle("UI", [](SceneLoadSettings& s) { s.manualActivation = true; });
    ASSERT_NE(handle->operation, nullptr);
    if (activateEarly) {
        // Before the load is ready: it is released the moment it becomes ready.
        handle->Activate();
        StepUntil([&] { return handle->operation->IsDone(); });
        EXPECT_TRUE(SceneHandler::IsSceneLoaded("UI"));
        EXPECT_EQ(finished, Names{"UI"});
        return;
    }
    Step(6);
    // Six frames have passed and progress still sits at the threshold, which shows that the load
    // is held and not just slow.
    EXPECT_FLOAT_EQ(handle->operation->Progress(), AsyncOperationExtensions::READY_FOR_ACTIVATION_THRESHOLD);
    EXPECT_TRUE(handle->IsReady());
    EXPECT_FALSE(SceneHandler::IsSceneLoaded("UI"));
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("UI", false, false)); // listed while it loads
    EXPECT_EQ(finished, NONE);

    handle->Activate();
    const int frames = StepUntil([&] { return handle->operation->IsDone(); });
    // Loading is already done apart from the activation, so the release should need at most two
    // frames.
    EXPECT_LE(frames, 2);
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("UI"));
    EXPECT_EQ(finished, Names{"UI"});
}

INSTANTIATE_TEST_SUITE_P(When, ManualActivation, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Early" : "Late"; });

TEST_F(SceneHandlerTest, MarkActiveIsAppliedBeforeTheCompletionCallback)
{
    LoadNow("Boot");
    // The active scene's name is recorded inside the callback, as a check after the wait could not
    // tell which of the two came first.
    std::string activeAtCompletion;
    int completions = 0;
    auto handle = SceneHandler::LoadSingle("Gameplay", [&](SceneLoadSettings& s) {
        s.markActive = true;
        s.onLoadComplete = [&] {
            ++completions;
            activeAtCompletion = Loader().GetActiveScene().Name();
        };
    });
    StepUntil([&] { return handle->operation->IsDone(); });
    Step(2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(activeAtCompletion, "Gameplay");
}

// One lookup by name: `includeSimilar` allows a partial match, and `expected` is the result for a
// world holding Boot and Gameplay.
struct LookupCase {
    const char* name;
    bool includeSimilar;
    bool expected;
};

class SceneLookup : public SceneHandlerTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(SceneLookup, MatchesExactOrPartialNames)
{
    LoadNow("Boot");
    LoadNow("Gameplay");
    const LookupCase& c = GetParam();
    EXPECT_EQ(SceneHandler::IsSceneLoaded(c.name, c.includeSimilar), c.expected);
    SceneHandle found;
    EXPECT_EQ(SceneHandler::TryGetScene(c.name, found, c.includeSimilar), c.expected);
    // The handle is examined only after a match. It carries the scene's full name, not the text
    // searched for: looking up "play" gives "Gameplay".
    if (c.expected) {
        EXPECT_EQ(found.Name(), "Gameplay");
    }
}

// "Game" appears with both flag values: as a partial name it matches with true and fails with
// false. "play" shows that a match may lie inside the name, and "gameplay" that case matters even
// for partial matches.
INSTANTIATE_TEST_SUITE_P(Names, SceneLookup,
                         testing::Values(LookupCase{"Game", true, true}, LookupCase{"Game", false, false},
                                         LookupCase{"Gameplay", false, true}, LookupCase{"play", true, true},
                                         LookupCase{"UI", true, false}, LookupCase{"gameplay", true, false}));

TEST_F(SceneHandlerTest, FailedLookupCallsItsCallback)
{
    LoadNow("Boot");
    int failed = 0;
    SceneHandle found;
    // No scene matches at all, which is the one situation here where the callback runs. The two
    // lookups below find the scene, so the counter stays at 1 even though the second returns
    // false.
    EXPECT_FALSE(SceneHandler::TryGetScene("UI", found, true, false, [&] { ++failed; }));
    EXPECT_EQ(failed, 1);
    // A scene that is still loading matches, but not as fully loaded, and the callback is not called.
    SceneHandler::LoadSingle("UI");
    EXPECT_TRUE(SceneHandler::TryGetScene("UI", found, false, false, [&] { ++failed; }));
    EXPECT_FALSE(SceneHandler::TryGetScene("UI", found, false, true, [&] { ++failed; }));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(found.Name(), "UI");
    // Being in the build's scene list does not depend on the load having finished: this scene is
    // still loading.
    EXPECT_TRUE(SceneHandler::CheckScenePresentInBuildSettings(found));
    EXPECT_FALSE(SceneHandler::CheckScenePresentInBuildSettings(SceneHandle()));
}

TEST_F(SceneHandlerTest, UnloadByName)
{
    LoadNow("Boot");
    // Counts callbacks across the whole test: 1 from the unload without a match, still 1 after the
    // refusal during loading, and 2 once the real unload is done.
    int unloaded = 0;
    SceneHandler::OperationPtr op;

    // No match: the callback runs at once and the result is false.
    EXPECT_FALSE(SceneHandler::UnloadScene("UI", op, true, [&] { ++unloaded; }));
    EXPECT_EQ(op, nullptr);
    EXPECT_EQ(unloaded, 1);

    // Still loading: false, and no callback.
    auto loading = SceneHandler::LoadSingle("UI");
    EXPECT_FALSE(SceneHandler::UnloadScene("UI", op, true, [&] { ++unloaded; }));
    EXPECT_EQ(unloaded, 1);

    StepUntil([&] { return loading->operation->IsDone(); });
    // The flag allows partial names here as well, so "U" finds the UI scene.
    EXPECT_TRUE(SceneHandler::UnloadScene("U", op, true, [&] { ++unloaded; }));
    ASSERT_NE(op, nullptr);
    // The unload has only begun. Its callback waits for the operation to finish some frames later.
    EXPECT_EQ(unloaded, 1);
    StepUntil([&] { return op->IsDone(); });
    EXPECT_EQ(unloaded, 2);
    EXPECT_FALSE(SceneHandler::IsSceneLoaded("UI", false, false));
}

TEST_F(SceneHandlerTest, GroupReleasesItsMembersTogether)
{
    // A group without operations is ready, as it has nothing to wait for.
    EXPECT_TRUE(GroupSceneLoadHandle(false).IsReady());

    LoadNow("Boot");
    // The settings function applies to each member, so both scenes are held at the threshold.
    auto group = SceneHandler::LoadGroup([](SceneLoadSettings& s) { s.manualActivation = true; }, {"UI", "Gameplay"});
    ASSERT_EQ(group->operations.size(), 2u);
    EXPECT_EQ(started, (Names{"UI", "Gameplay"}));
    Step(5);
    EXPECT_TRUE(group->IsReady());
    EXPECT_FALSE(SceneHandler::IsSceneLoaded("UI"));
    EXPECT_FALSE(SceneHandler::IsSceneLoaded("Gameplay"));

    group->Activate();
    // Stops as soon as either member is done. Finding both scenes loaded at that point shows that
    // they were released together and not one after the other.
    StepUntil([&] { return group->operations[0]->IsDone() || group->operations[1]->IsDone(); });
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("UI"));
    EXPECT_TRUE(SceneHandler::IsSceneLoaded("Gameplay"));
    EXPECT_EQ(finished, Names{"Gameplay"});
}

TEST_F(SceneHandlerTest, NameTheBuildDoesNotKnowStartsNothing)
{
    auto handle = SceneHandler::LoadSingle("Nowhere");
    // The unknown name is rejected within the call, so there is no operation to wait for and no
    // start or end is announced.
    EXPECT_EQ(handle->operation, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene \"Nowhere\" cannot be loaded"));
    Step(3);
    EXPECT_EQ(started, NONE);
    EXPECT_EQ(finished, NONE);
    EXPECT_TRUE(SceneHandler::ActiveOperations().empty());
}

// The scene is known to the build but its file is refused, so the load starts normally and fails
// later. The operation still reaches done and the end is announced, while the completion callback
// and the switch of active scene are skipped.
TEST_F(SceneHandlerTest, RefusedSceneFileStillEndsTheLoadingBurst)
{
    LoadNow("Boot");
    int completions = 0;
    auto handle = SceneHandler::LoadSingle("Broken", [&](SceneLoadSettings& s) {
        s.markActive = true;
        s.onLoadComplete = [&] { ++completions; };
    });
    ASSERT_NE(handle->operation, nullptr);
    StepUntil([&] { return handle->operation->IsDone(); });
    Step(2);
    EXPECT_EQ(started, Names{"Broken"});
    EXPECT_EQ(finished, Names{"Broken"});
    EXPECT_EQ(completions, 0);
    // The error names the file and the path to the offending field, here in the first component of
    // the first object.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "scenes/Broken.json: /objects/0/components/0/fields/affectTimeScale"));
    EXPECT_EQ(CountScenes("Broken"), 0);
    EXPECT_EQ(Loader().GetActiveScene().Name(), "Boot");
}

TEST_F(SceneHandlerTest, OperationReadyCallbackWaitsForNinetyPercent)
{
    LoadNow("Boot");
    auto handle = SceneHandler::LoadSingle("UI", [](SceneLoadSettings& s) { s.manualActivation = true; });
    int ready = 0;
    SceneHandlerExtensions::OnOperationReady(handle->operation, [&] { ++ready; });
    // Registering the callback does not run it, because the load has not reached the threshold
    // yet.
    EXPECT_EQ(ready, 0);
    StepUntil([&] { return ready > 0; });
    EXPECT_EQ(ready, 1);
    // Ready is not the same as done: manual activation still holds the scene back.
    EXPECT_FALSE(handle->operation->IsDone());

    // The deprecated release lets every pending load go.
    SceneHandler::ReleaseAllOperations();
    // No frame is stepped after the release, so the permission is checked here and not the loaded
    // scene.
    EXPECT_TRUE(handle->operation->AllowSceneActivation());
}
