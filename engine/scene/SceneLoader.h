#pragma once
// The scene loader: loads the build's scenes by name, at once or
// asynchronously (single or additive), unloads them asynchronously, and
// keeps the active scene. One per world: world.System<SceneLoader>().
//
// An asynchronous load reads and checks its file on a worker thread; the
// result comes back to the main thread at the start of a frame (progress
// 0.9), and the scene's objects come to life at the end of the first frame in
// which activation is allowed. A single-mode load then unloads every other
// scene except the one holding the objects that survive loads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/AsyncOperation.h"
#include "engine/scene/SceneDocument.h"
#include "engine/scene/SceneHandle.h"
#include "engine/scene/SceneParseWorker.h"

namespace engine {

struct BuildSceneEntry;

enum class LoadSceneMode { Single, Additive };

class SceneLoader : public WorldSystem {
public:
    explicit SceneLoader(World& world);
    ~SceneLoader() override;
    // The loader of the current world.
    static SceneLoader& Get();

    // Loads a scene of the build additively and at once: its objects have
    // come to life when this returns. An empty handle (and the reason logged)
    // for a name the build does not know or a file that is refused.
    SceneHandle LoadScene(std::string_view name);
    // Starts an asynchronous load; null (and the reason logged) for a name
    // the build does not know.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Additive);
    // Starts an asynchronous unload; null (and the reason logged) for a scene
    // that is not loaded, is already being unloaded, holds the surviving
    // objects, or is the only loaded scene left.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(SceneHandle scene);
    // Calls off an unload that has not happened yet (its activation is still
    // held): the scene stays, and the operation ends failed. False when it is
    // done already or not this loader's.
    bool CancelUnload(const std::shared_ptr<AsyncOperation>& op);

    SceneHandle GetActiveScene() const;
    bool SetActiveScene(SceneHandle scene);
    // Scenes in load order, loading ones included, the surviving objects' scene excluded.
    int SceneCount() const;
    SceneHandle GetSceneAt(int index) const;
    std::vector<SceneHandle> LoadedScenes() const;
    // The first scene of that name in load order (loading ones included), or an empty handle.
    SceneHandle GetSceneByName(std::string_view name) const;
    // Keeps a root object (and its children) through every load and unload.
    void DontDestroyOnLoad(SceneObject* object) { world.DontDestroyOnLoad(object); }

    // With a stepped clock (tests, headless runs) the loader waits at the
    // start of each frame for the files asked for in earlier frames, so that a
    // load takes the same number of frames on any machine. On by default when
    // the world's clock is a SteppedClock.
    void SetWaitForWorkers(bool wait) { waitForWorkers = wait; }
    bool WaitsForWorkers() const { return waitForWorkers; }

    // The frame's hooks.
    void OnPlatformEvents(World&) override;
    void OnEndOfFrame(World&) override;

private:
    struct PendingLoad {
        std::shared_ptr<AsyncOperation> op;
        Scene* scene = nullptr;
        LoadSceneMode mode = LoadSceneMode::Additive;
        std::shared_ptr<SceneParseJob> job;
        std::shared_ptr<const SceneDocument> document;
        int64_t requestFrame = 0;
    };
    struct PendingUnload {
        std::shared_ptr<AsyncOperation> op;
        Scene* scene = nullptr;
    };

    const BuildSceneEntry* FindInBuild(std::string_view name, const char* what) const;
    Scene* CreateLoadingScene(const BuildSceneEntry& entry, int buildIndex);
    void OnParsed(const std::shared_ptr<AsyncOperation>& op, SceneParseJob& job);
    // Builds the scene's objects and lets them come to life; false (error
    // set, nothing left) when the file's values are refused.
    bool Activate(Scene* scene, const SceneDocument& document, LoadSceneMode mode, SceneFileError& error);
    void FailLoad(size_t index, const std::string& message);
    void Finish(const std::shared_ptr<AsyncOperation>& op, std::string error);
    // Unloads now, finishing any unload operation waiting on the scene.
    void UnloadNow(Scene* scene);
    bool IsUnloading(const Scene* scene) const;

    World& world;
    SceneParseWorker worker;
    std::vector<PendingLoad> loads;     // in request order
    std::vector<PendingUnload> unloads; // in request order
    bool waitForWorkers = false;
};

} // namespace engine
