/*
 * Steps a world frame by frame and checks what the scene loader shows between frames. A load or
 * unload is an AsyncOperation that advances when the world steps, can be held just short of the
 * end with SetAllowSceneActivation(false), and reports completion once whether it succeeded, was
 * refused or was called off. A SceneHandle can be taken while the scene is still loading and turns
 * invalid when the scene goes away or its load fails. The last test builds its own worlds so that
 * it can destroy one in the middle of a load.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/SceneProbes.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/BuildSceneList.h"

using namespace engine;

namespace {

// Counts completion events and keeps the progress seen after each frame.
struct Watch {
    int completions = 0;
    std::vector<float> progress;
    // The handler captures this Watch by address, so the Watch must not be moved or copied after
    // the call and has to be alive whenever the operation completes. The progress list is not
    // touched here; a test fills it after its own steps.
    void On(AsyncOperation& op)
    {
        op.completed.Subscribe([this](AsyncOperation&) { ++completions; });
    }
};

} // namespace

TEST_F(SceneFileTest, AsyncLoadComesToLifeAtTheEndOfAFrame)
{
    auto op = Loader().LoadSceneAsync("Level");
    ASSERT_NE(op, nullptr);
    Watch watch;
    watch.On(*op);
    EXPECT_EQ(op->Progress(), 0.0f);
    // The scene is listed at once, still loading.
    const SceneHandle scene = op->Scene();
    EXPECT_TRUE(scene.IsValid());
    EXPECT_FALSE(scene.IsLoaded());
    EXPECT_EQ(Loader().GetSceneByName("Level"), scene);
    EXPECT_EQ(scene.BuildIndex(), 0);
    // Nothing of the scene is in the world before the frame runs, even though the handle is
    // already valid. Code that finds the scene by name must check IsLoaded before looking for
    // objects.
    EXPECT_TRUE(world.Objects().empty());

    // One frame is enough because the loader waits for its worker here.
    // LoadWithoutWaitingForTheWorkerStillArrives covers the case where the number of frames
    // depends on timing.
    EXPECT_EQ(StepUntilDone(*op), 1);
    EXPECT_TRUE(op->Succeeded());
    EXPECT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(watch.completions, 1);
    EXPECT_TRUE(scene.IsLoaded());
    EXPECT_EQ(scene.Get()->ObjectCount(), 4u);
    // No other scene was loaded, so this one becomes active. AdditiveLoadKeepsTheActiveScene shows
    // that a second scene does not take the role over.
    EXPECT_EQ(Loader().GetActiveScene(), scene);
}

TEST_F(SceneFileTest, HeldLoadStopsAtNinetyPercentUntilAllowed)
{
    auto op = Loader().LoadSceneAsync("Level");
    ASSERT_NE(op, nullptr);
    // Has to be set before the first step, since an unheld load is finished after a single frame.
    op->SetAllowSceneActivation(false);
    Watch watch;
    watch.On(*op);
    for (int i = 0; i < 5; ++i) {
        Step();
        watch.progress.push_back(op->Progress());
    }
    for (float p : watch.progress)
        EXPECT_FLOAT_EQ(p, AsyncOperation::READY_PROGRESS);
    EXPECT_FALSE(op->IsDone());
    EXPECT_FALSE(op->Scene().IsLoaded());
    EXPECT_TRUE(world.Objects().empty());
    EXPECT_EQ(watch.completions, 0);

    op->SetAllowSceneActivation(true);
    // One frame suffices, as the file was read during the held frames and only the activation is
    // left.
    Step();
    EXPECT_TRUE(op->Succeeded());
    EXPECT_TRUE(op->Scene().IsLoaded());
    // Further frames must not raise the completion event a second time.
    Step(3);
    EXPECT_EQ(watch.completions, 1);
}

TEST_F(SceneFileTest, SingleLoadReplacesEveryOtherSceneButTheSurvivors)
{
    const SceneHandle level = Loader().LoadScene("Level");
    ASSERT_TRUE(level.IsLoaded());
    SceneObject* survivor = world.CreateObject("Survivor", level.Get());
    // Takes the object out of Level's fate. It was created in that scene and would otherwise be
    // destroyed with it when the Single load replaces Level.
    Loader().DontDestroyOnLoad(survivor);
    // A Ref turns false when its object is destroyed, so it can be tested after the load, where
    // the plain pointer might dangle.
    const Ref<SceneObject> survivorRef(survivor);

    auto op = Loader().LoadSceneAsync("Other", LoadSceneMode::Single);
    ASSERT_NE(op, nullptr);
    StepUntilDone(*op);
    ASSERT_TRUE(op->Succeeded());
    EXPECT_FALSE(level.IsValid());
    // The survivor is still alive in a scene of its own, yet that scene is not listed among the
    // loaded ones.
    EXPECT_EQ(Loader().LoadedScenes(), std::vector<SceneHandle>{op->Scene()});
    EXPECT_EQ(Loader().GetActiveScene(), op->Scene());
    EXPECT_TRUE(survivorRef);
    // The new scene's enable is the last entry, so nothing of the old scene was journalled after
    // the new one came to life.
    EXPECT_EQ(Journal().back(), "enable other");
}

TEST_F(SceneFileTest, AdditiveLoadKeepsTheActiveScene)
{
    const SceneHandle level = Loader().LoadScene("Level");
    EXPECT_EQ(Loader().GetActiveScene(), level);
    // The default mode adds the scene. The list below is in load order, and the active scene
    // changes only through the explicit SetActiveScene call.
    const SceneHandle other = Loader().LoadScene("Other");
    EXPECT_EQ(Loader().GetActiveScene(), level);
    EXPECT_EQ(Loader().LoadedScenes(), (std::vector<SceneHandle>{level, other}));
    EXPECT_TRUE(Loader().SetActiveScene(other));
    EXPECT_EQ(Loader().GetActiveScene(), other);
}

TEST_F(SceneFileTest, RefusedAsyncLoadEndsFailedAndLeavesTheOtherScenes)
{
    struct Case {
        const char* scene;
        LoadSceneMode mode;
        const char* error;
    };
    // Four rows use Single on purpose: a refused file must leave Level in place, so the old scenes
    // may go only once the new one has been accepted. Missing is in the build list but has no
    // readable file, which makes it an operation that fails, unlike an unknown name, which gives
    // no operation at all.
    const Case cases[] = {
        {"Broken", LoadSceneMode::Additive, "scenes/Broken.json: line 1"},
        {"BadValue", LoadSceneMode::Single, "scenes/BadValue.json: /objects/1/components/0/fields/count"},
        {"Missing", LoadSceneMode::Single, "scenes/Missing.json: the file cannot be read"},
        // Errors the JSON reader raises for numbers, read on the worker thread.
        {"Overflow", LoadSceneMode::Single, "scenes/Overflow.json: line 2, column 45: not valid JSON (number overflow"},
        {"BaseClass", LoadSceneMode::Single, "scenes/BaseClass.json: /objects/0/components/0/class: \"Component\" is abstract"},
    };
    const SceneHandle level = Loader().LoadScene("Level");
    // Baseline for the loop. A refused load must leave no object behind, and since the rows run in
    // the same world, a leftover from one row would also show up in the next.
    const size_t objects = world.Objects().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        auto op = Loader().LoadSceneAsync(c.scene, c.mode);
        ASSERT_NE(op, nullptr);
        Watch watch;
        watch.On(*op);
        StepUntilDone(*op);
        EXPECT_TRUE(op->IsDone());
        EXPECT_FALSE(op->Succeeded());
        EXPECT_NE(op->Error().find(c.error), std::string::npos) << op->Error();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
        EXPECT_EQ(watch.completions, 1);
        // The handle was handed out when the load began; failure withdraws it and the scene leaves
        // the list.
        EXPECT_FALSE(op->Scene().IsValid());
        EXPECT_EQ(Loader().LoadedScenes(), std::vector<SceneHandle>{level});
        EXPECT_EQ(world.Objects().size(), objects);
    }
}

TEST_F(SceneFileTest, NameTheBuildDoesNotKnowStartsNothing)
{
    const int scenes = Loader().SceneCount();
    EXPECT_EQ(Loader().LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_FALSE(Loader().LoadScene("Nowhere").IsValid());
    // Two messages, one from the asynchronous call and one from the direct one.
    EXPECT_EQ(log.Count(LogLevel::Error, "Scene \"Nowhere\" cannot be loaded: the build's scene list does not contain it"), 2);
    EXPECT_EQ(Loader().SceneCount(), scenes);
}

TEST_F(SceneFileTest, BuildListIsReadFromTheContentFolder)
{
    const BuildSceneList& build = BuildSceneList::Current();
    // The seven entries are the names these tests load: Level, Other, Broken, BadValue, Missing,
    // Overflow and BaseClass. A scene added to the test data's list changes this count, and one
    // inserted near the front also shifts the build indexes checked here and for Level.
    ASSERT_EQ(build.Scenes().size(), 7u);
    EXPECT_EQ(build.IndexOf("Other"), 1);
    EXPECT_EQ(build.Find("Missing")->path, "scenes/Missing.json"); // the name defaults to the file's
    EXPECT_EQ(build.IndexOf("Nowhere"), -1);

    BuildSceneList list;
    std::string error;
    EXPECT_TRUE(list.Add("A", "scenes/A.json", &error));
    // The name alone decides: the second A is refused although its path is different.
    EXPECT_FALSE(list.Add("A", "scenes/B.json", &error));
    EXPECT_NE(error.find("already"), std::string::npos);
    EXPECT_FALSE(list.Add("C", "../outside.json", &error));
    EXPECT_NE(error.find("leaves the content folder"), std::string::npos);
}

TEST_F(SceneFileTest, AsyncUnloadWaitsForActivationThenCompletes)
{
    const SceneHandle level = Loader().LoadScene("Level");
    // A second scene is needed because the loader refuses to unload the only loaded one.
    const SceneHandle other = Loader().LoadScene("Other");
    const Ref<SceneObject> root(level.Get()->RootObjects().front());

    auto op = Loader().UnloadSceneAsync(level);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetKind(), AsyncOperation::Kind::Unload);
    op->SetAllowSceneActivation(false);
    Watch watch;
    watch.On(*op);
    Step(3);
    // A held unload stops at the same mark as a held load, and until it is released the scene and
    // its objects stay whole.
    EXPECT_FLOAT_EQ(op->Progress(), AsyncOperation::READY_PROGRESS);
    EXPECT_TRUE(level.IsLoaded());
    EXPECT_TRUE(root);
    // While it is being unloaded it cannot be unloaded again.
    EXPECT_EQ(Loader().UnloadSceneAsync(level), nullptr);

    op->SetAllowSceneActivation(true);
    Step();
    EXPECT_TRUE(op->Succeeded());
    EXPECT_EQ(watch.completions, 1);
    EXPECT_FALSE(level.IsValid());
    EXPECT_FALSE(root);
    // Level was active as the first scene loaded, so the role has to pass to the remaining scene.
    EXPECT_EQ(Loader().GetActiveScene(), other);
}

TEST_F(SceneFileTest, HeldUnloadCanBeCalledOff)
{
    const SceneHandle level = Loader().LoadScene("Level");
    Loader().LoadScene("Other");
    auto op = Loader().UnloadSceneAsync(level);
    op->SetAllowSceneActivation(false);
    Watch watch;
    watch.On(*op);
    Step();
    // Cancelling finishes the operation inside the call: it is done, not succeeded, and its event
    // has fired before any further step. A second cancel finds a finished operation and returns
    // false.
    EXPECT_TRUE(Loader().CancelUnload(op));
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Succeeded());
    EXPECT_EQ(watch.completions, 1);
    EXPECT_FALSE(Loader().CancelUnload(op));
    // Gives a wrongly surviving unload the frames it would need to remove the scene.
    Step(2);
    EXPECT_TRUE(level.IsLoaded());
    // It can be unloaded again later.
    auto again = Loader().UnloadSceneAsync(level);
    ASSERT_NE(again, nullptr);
    Step();
    EXPECT_FALSE(level.IsValid());
}

TEST_F(SceneFileTest, UnloadsTheLoaderRefuses)
{
    const SceneHandle level = Loader().LoadScene("Level");
    EXPECT_EQ(Loader().UnloadSceneAsync(level), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is the only loaded scene"));

    // With Other on its way the only-scene rule no longer explains a refusal, so this checks the
    // still-loading rule by itself.
    auto loading = Loader().LoadSceneAsync("Other");
    EXPECT_EQ(Loader().UnloadSceneAsync(loading->Scene()), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is still loading"));

    SceneObject* survivor = world.CreateObject("Survivor", level.Get());
    Loader().DontDestroyOnLoad(survivor);
    // The scene that holds the survivors can be reached through one of its objects, but it cannot
    // be unloaded. An empty handle is refused likewise.
    EXPECT_EQ(Loader().UnloadSceneAsync(SceneHandle(survivor->GetScene())), nullptr);
    EXPECT_EQ(Loader().UnloadSceneAsync(SceneHandle()), nullptr);
    Step();
    EXPECT_TRUE(level.IsLoaded());
}

TEST_F(SceneFileTest, LoadWithoutWaitingForTheWorkerStillArrives)
{
    Loader().SetWaitForWorkers(false);
    auto op = Loader().LoadSceneAsync("Level");
    ASSERT_NE(op, nullptr);
    // Frames no longer wait for the worker, so how many are needed is up to the scheduler. The
    // loop is bounded by time instead, and the one millisecond sleep keeps it to at most about
    // 10000 frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!op->IsDone() && std::chrono::steady_clock::now() < deadline) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(op->Succeeded());
    EXPECT_TRUE(op->Scene().IsLoaded());
}

// The world goes away while a file is still on its way: the result that comes
// back later must find nobody, even in the next world.
TEST(SceneLoaderLifetime, WorldDestroyedDuringALoad)
{
    MemoryLogSink log;
    AssetPaths::SetRoot(SceneDataDir());
    TypeModule probes;
    probes.name = "SceneTests";
    // Level.json names its components by class, so the probe types must be registered before the
    // load. This test does not use the fixture and sets up the log, the content root and the types
    // by hand.
    probes.types = {&SceneProbe::StaticType(), &EarlyProbe::StaticType()};
    TypeRegistry::Get().AddModule(std::move(probes));
    std::weak_ptr<AsyncOperation> weak;
    {
        SteppedClock clock;
        World world(clock);
        auto op = world.System<SceneLoader>().LoadSceneAsync("Level");
        ASSERT_NE(op, nullptr);
        // Only a weak pointer leaves the block. No frame is run, so the load is unfinished when
        // op, then the world, then the clock are destroyed, in reverse order of declaration.
        weak = op;
    }
    // Expired means that nothing, the worker's job included, still owns the operation.
    EXPECT_TRUE(weak.expired());
    {
        SteppedClock clock;
        World world(clock);
        // Two frames give a late result the chance to arrive in the wrong world.
        world.Frames(2);
        EXPECT_TRUE(world.Objects().empty());
        EXPECT_EQ(world.LoadedScenes().size(), 0u);
    }
    // The root is shared by the whole process, so later tests need it put back.
    AssetPaths::SetRoot(MINER_ASSETS_DIR);
}
