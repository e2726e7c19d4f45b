/*
 * Starts scene loads and unloads in the engine and steers them from routines on the one persistent
 * instance. LoadSingle and LoadGroup build settings and a handle and pass both to
 * LoadScene_Runtime, which starts the engine's operation, lists it in activeOperations and leaves
 * a MonitorLoadScene routine to hold it until its handle lets it go. ReplaceScene builds on the
 * same path: it holds an unload and a load together, then releases them one after the other. The
 * list is static and shared by single, group and replacement loads, and OnLoadingFinished fires
 * when a monitor empties it.
 */
#include "game/scenes/SceneHandler.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/scene/BuildSceneList.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/ConfigHandler.h"
#include "game/core/ObjectExtensions.h"
#include "game/scenes/AsyncOperationExtensions.h"
#include "game/scenes/BaseSceneHandlerDefinition.h"
#include "game/scenes/SceneHandlerConfig.h"

using namespace engine;

ENGINE_DEFINE_TYPE(SceneHandler, PersistentBehaviour<SceneHandler>)
{
    t.StaticMethod("ReleaseAllOperations", &SceneHandler::ReleaseAllOperations);
}

// ---------------------------------------------------------------- lifecycle

void SceneHandler::OnFirstFrame()
{
    const SceneHandlerConfig* config = Config();
    if (!config)
        return; // the fetch has logged why; only what is loaded stays loaded
    // The fetch logs a missing configuration but knows nothing of an unset definition, so that
    // case is reported here.
    if (!config->definition) {
        ObjectExtensions::LogWarning("SceneHandlerConfig names no scene definition; no scene is loaded", this);
        return;
    }
    config->definition->InitializeSceneHandler();
    config->definition->OnGameStarted();
}

void SceneHandler::OnDestroy()
{
    // The list belongs to this run's loads; a handler made later (a new
    // world) must not wait for them.
    if (Instance() == this)
        activeOperations.clear();
    PersistentBehaviour<SceneHandler>::OnDestroy();
}

SceneHandlerConfig* SceneHandler::Config() { return ConfigHandler::FetchConfig<SceneHandlerConfig>(); }

// ---------------------------------------------------------------- loading

std::shared_ptr<SingleSceneLoadHandle> SceneHandler::LoadSingle(const std::string& sceneName, LoadOptions loadOptions)
{
    auto settings = std::make_shared<SceneLoadSettings>();
    if (loadOptions)
        loadOptions(*settings);
    // The options must have run by now: the handle's constructor reads manualActivation once and,
    // when it is false, releases the handle on the spot.
    auto handle = std::make_shared<SingleSceneLoadHandle>(settings->manualActivation);
    LoadScene_Runtime(sceneName, settings, handle);
    return handle;
}

std::shared_ptr<GroupSceneLoadHandle> SceneHandler::LoadGroup(LoadOptions loadOptions,
                                                              const std::vector<std::string>& scenes)
{
    auto settings = std::make_shared<SceneLoadSettings>();
    if (loadOptions)
        loadOptions(*settings);
    auto handle = std::make_shared<GroupSceneLoadHandle>(settings->manualActivation);
    // With one settings object for the group, onLoadComplete runs once per scene that loads, so
    // three successful loads call it three times; with markActive, the last to complete ends up
    // active.
    for (const std::string& name : scenes)
        LoadScene_Runtime(name, settings, handle);
    return handle;
}

// Whenever this returns early the handle gets no operation, and neither the loading events nor
// onLoadComplete run for that name.
void SceneHandler::LoadScene_Runtime(const std::string& sceneName, const std::shared_ptr<SceneLoadSettings>& settings,
                                     const std::shared_ptr<SceneLoadHandle>& handle)
{
    // Only an exact name that is fully loaded counts as a duplicate. A scene still loading does
    // not, so two requests in quick succession for one name both go ahead.
    if (!settings->allowDuplicates && IsSceneLoaded(sceneName))
        return;
    SceneHandler* self = Instance();
    if (!self) {
        ObjectExtensions::LogError("There is no SceneHandler instance to load \"" + sceneName + "\"");
        return;
    }
    // The engine refuses names the build does not know (and logs why): then
    // there is nothing to watch, and no loading is announced that would never end.
    OperationPtr operation = SceneLoader::Get().LoadSceneAsync(sceneName, settings->loadMode);
    if (!operation)
        return;
    self->OnLoadingStarted.Invoke(sceneName);
    operation->completed.Subscribe([settings](AsyncOperation& op) {
        if (!op.Succeeded())
            return; // a refused file has been logged; nothing completed
        // The scene this load made, not the first of its name: during a
        // replacement the old copy may share it.
        if (settings->markActive)
            MarkSceneActive(op.Scene());
        if (settings->onLoadComplete)
            settings->onLoadComplete();
    });
    // The handle must have the operation before the monitor starts, because the monitor holds and
    // releases it only through the handle.
    activeOperations.push_back(operation);
    handle->AddOperation(operation);
    self->StartRoutine(self->MonitorLoadScene(operation, settings, handle, sceneName));
}

// Everything is taken by value because the routine outlives the call that starts it; its copy also
// keeps the handle alive if the caller drops theirs.
Routine SceneHandler::MonitorLoadScene(OperationPtr operation, std::shared_ptr<SceneLoadSettings> settings,
                                       std::shared_ptr<SceneLoadHandle> handle, std::string sceneName)
{
    handle->SetActivation(false);
    const CancellationToken released = handle->GetCancellationToken();
    // Both conditions must clear under manual activation: ready at frame 10 and activated at frame
    // 25, the load is held until 25; activated at frame 5, it is held until 10. Otherwise
    // readiness alone decides.
    while (!handle->IsReady() || (settings->manualActivation && !released.IsCancellationRequested()))
        co_await NextFrame{};
    handle->SetActivation(true);
    std::erase(activeOperations, operation);
    // If A and B are pending and A is released first, B is still listed and nothing is announced;
    // B's release then fires the event once, with B's name. The list tracks releases, not
    // completions, so the event does not wait for the scene to finish activating.
    if (activeOperations.empty())
        OnLoadingFinished.Invoke(sceneName);
}

// ---------------------------------------------------------------- replacing

void SceneHandler::ReplaceScene(SceneHandle toReplace, const std::string& replaceWith, Callback onComplete,
                                LoadOptions loadOptions)
{
    SceneHandler* self = Instance();
    if (!self) {
        ObjectExtensions::LogError("There is no SceneHandler instance to replace a scene");
        return;
    }
    self->StartRoutine(self->ReplaceSceneEnumerator(toReplace, replaceWith, std::move(onComplete), std::move(loadOptions)));
}

void SceneHandler::ReplaceWithSameScene(SceneHandle toReplace, Callback onComplete, LoadOptions loadOptions)
{
    ReplaceScene(toReplace, toReplace.Name(), std::move(onComplete), std::move(loadOptions));
}

// Brings in the new copy while the old one is still loaded, then lets the old one go first. Each
// early exit leaves the old scene loaded and never calls onComplete.
Routine SceneHandler::ReplaceSceneEnumerator(SceneHandle toReplace, std::string replaceWith, Callback onComplete,
                                             LoadOptions loadOptions)
{
    // An empty handle has the empty name, which every scene name contains:
    // without this it would be taken for the first loaded scene.
    if (!toReplace.IsValid()) {
        ObjectExtensions::Log("Replace Scene ignored. (Scene to replace does not exists or not loaded)");
        co_return;
    }
    // A replacement that could never load would leave the old copy held for
    // unloading for good; refuse it before anything is touched.
    if (!BuildSceneList::Current().Find(replaceWith)) {
        ObjectExtensions::Log("Replace Scene ignored. (Scene to load \"" + replaceWith +
                              "\" is not in the build's scene list)");
        co_return;
    }
    OperationPtr unload;
    // The unload is requested before the load, so a refusal ends the replacement with nothing new
    // started. No wait lies between this and the hold placed on it below.
    if (!UnloadScene(toReplace, unload, true, {})) {
        ObjectExtensions::Log("Replace Scene ignored. (Scene to replace does not exists or not loaded)");
        co_return;
    }
    if (!unload) {
        ObjectExtensions::Log("Replace Scene ignored. (Could not unload scene. Probably it is the only one left loaded)");
        co_return;
    }
    // The two flags are set after the caller's options so that these cannot undo them. Without
    // allowDuplicates, replacing a scene by itself would be skipped as already loaded; without
    // manualActivation, the monitor would release the new copy as soon as it was ready.
    std::shared_ptr<SingleSceneLoadHandle> load = LoadSingle(replaceWith, [&loadOptions](SceneLoadSettings& s) {
        if (loadOptions)
            loadOptions(s);
        s.allowDuplicates = true;
        s.manualActivation = true;
    });
    if (load->operation && onComplete)
        load->operation->completed.Subscribe([onComplete](AsyncOperation& op) {
            if (op.Succeeded())
                onComplete();
        });
    unload->SetAllowSceneActivation(false);
    load->SetActivation(false);

    // A new copy that cannot be loaded (a refused file, logged with the
    // reason) must not cost the old one: the game goes on with it.
    auto newCopyFailed = [&] {
        const bool failed = !load->operation || (load->operation->IsDone() && !load->operation->Succeeded());
        if (failed) {
            SceneLoader::Get().CancelUnload(unload);
            // Released, so that its monitor ends the loading burst.
            load->Activate();
            ObjectExtensions::LogError("Replace Scene stopped: \"" + replaceWith +
                                       "\" could not be loaded, so the scene to replace stays loaded");
        }
        return failed;
    };
    // Needed before the loop as well as after it: a handle without an operation is never ready, so
    // the wait would not end.
    if (newCopyFailed())
        co_return;
    while (!load->IsReady())
        co_await NextFrame{};
    if (newCopyFailed())
        co_return;
    // The order matters from here: the new copy is ready, so the old one may go, and the new one
    // is activated only once the unload has got far enough.
    unload->SetAllowSceneActivation(true);
    while (!AsyncOperationExtensions::IsReadyForActivation(unload))
        co_await NextFrame{};
    load->SetActivation(true);
    // SetActivation opens the operation itself; Activate ends the monitor's wait. Without the
    // second, the operation would stay in activeOperations and OnLoadingFinished would be held
    // back.
    load->Activate();
}

// ---------------------------------------------------------------- unloading and lookup

bool SceneHandler::UnloadScene(const std::string& sceneName, OperationPtr& op, bool includeSimilar, Callback onUnload)
{
    op = nullptr;
    SceneHandle scene;
    // The callback doubles as the failure callback, since a scene that is not there counts as
    // unloaded. It is passed as a copy, which leaves the original to be moved into the other
    // overload.
    if (TryGetScene(sceneName, scene, includeSimilar, true, onUnload))
        return UnloadScene(scene, op, includeSimilar, std::move(onUnload));
    return false;
}

bool SceneHandler::UnloadScene(SceneHandle scene, OperationPtr& op, bool includeSimilar, Callback onUnload)
{
    op = nullptr;
    if (!IsSceneLoaded(scene.Name(), includeSimilar, true)) {
        if (onUnload)
            onUnload();
        return false;
    }
    // The engine may return no operation. The result is still true, so callers must check `op` as
    // well, and `onUnload` is then not called.
    op = SceneLoader::Get().UnloadSceneAsync(scene);
    if (op && onUnload)
        op->completed.Subscribe([onUnload](AsyncOperation& done) {
            if (done.Succeeded()) // not for an unload that was called off
                onUnload();
        });
    return true;
}

bool SceneHandler::TryGetScene(const std::string& sceneName, SceneHandle& outScene, bool includeSimilar,
                               bool isFullyLoaded, Callback onFailed)
{
    const SceneLoader& loader = SceneLoader::Get();
    const int count = loader.SceneCount();
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        const SceneHandle scene = loader.GetSceneAt(i);
        const std::string& name = scene.Name();
        // The search stops at the first hit of either kind: with includeSimilar, "Level1" finds
        // "Level10" if that comes earlier in the order, even when an exact "Level1" follows.
        if (name == sceneName || (includeSimilar && name.find(sceneName) != std::string::npos)) {
            outScene = scene;
            found = true;
        }
    }
    if (!found) {
        if (onFailed)
            onFailed();
        return false;
    }
    // A match that is still loading gives false without calling onFailed, and outScene is set all
    // the same; with no match, outScene keeps its old value.
    return !(isFullyLoaded && !outScene.IsLoaded());
}

bool SceneHandler::IsSceneLoaded(const std::string& sceneName, bool includeSimilar, bool isFullyLoaded)
{
    SceneHandle scene;
    return TryGetScene(sceneName, scene, includeSimilar, isFullyLoaded);
}

SceneHandle SceneHandler::GetSceneByName(const std::string& sceneName)
{
    return SceneLoader::Get().GetSceneByName(sceneName);
}

void SceneHandler::MarkSceneActive(SceneHandle scene) { SceneLoader::Get().SetActiveScene(scene); }

void SceneHandler::MarkSceneActiveByName(const std::string& scene) { MarkSceneActive(GetSceneByName(scene)); }

bool SceneHandler::CheckScenePresentInBuildSettings(SceneHandle scene) { return scene.BuildIndex() != -1; }

void SceneHandler::ReleaseAllOperations()
{
    // Entries are not removed here; each leaves the list when its own monitor finishes.
    for (const OperationPtr& op : activeOperations)
        AsyncOperationExtensions::AllowActivation(op);
}
