#pragma once
// The framework's front end to the engine's scene loader. Loads scenes
// asynchronously, holds each load just before activation until its handle (or
// its group) is ready, tells listeners when loading starts and when the last
// pending load has been released, replaces a loaded scene by a fresh copy
// without a gap, unloads scenes by name and finds loaded scenes by exact or
// partial name. Every operation is class-level and runs its routines on the
// one persistent instance.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/AsyncOperation.h"
#include "engine/scene/SceneHandle.h"
#include "game/core/PersistentBehaviour.h"
#include "game/scenes/GroupSceneLoadHandle.h"
#include "game/scenes/SceneLoadSettings.h"
#include "game/scenes/SingleSceneLoadHandle.h"

class SceneHandlerConfig;

class SceneHandler : public PersistentBehaviour<SceneHandler> {
    ENGINE_OBJECT(SceneHandler)
public:
    using LoadOptions = std::function<void(SceneLoadSettings&)>;
    using Callback = std::function<void()>;
    using OperationPtr = std::shared_ptr<engine::AsyncOperation>;

    static std::shared_ptr<SingleSceneLoadHandle> LoadSingle(const std::string& sceneName, LoadOptions loadOptions = {});
    // The loads start in the order of `scenes` and share one settings object.
    static std::shared_ptr<GroupSceneLoadHandle> LoadGroup(LoadOptions loadOptions, const std::vector<std::string>& scenes);

    // Loads `replaceWith` next to `toReplace` and activates it once the old
    // copy is almost gone.
    static void ReplaceScene(engine::SceneHandle toReplace, const std::string& replaceWith, Callback onComplete = {},
                             LoadOptions loadOptions = {});
    static void ReplaceWithSameScene(engine::SceneHandle toReplace, Callback onComplete = {}, LoadOptions loadOptions = {});

    // False when no fully loaded scene matches; `onUnload` then runs at once
    // when no scene matches at all, and never when the match is still loading.
    static bool UnloadScene(const std::string& sceneName, OperationPtr& op, bool includeSimilar = true,
                            Callback onUnload = {});
    static bool UnloadScene(const std::string& sceneName, bool includeSimilar = true, Callback onUnload = {})
    {
        OperationPtr op;
        return UnloadScene(sceneName, op, includeSimilar, std::move(onUnload));
    }
    static bool UnloadScene(engine::SceneHandle scene, OperationPtr& op, bool includeSimilar = true,
                            Callback onUnload = {});

    // The first scene in the engine's order whose name equals `sceneName` (or
    // contains it, with `includeSimilar`).
    static bool TryGetScene(const std::string& sceneName, engine::SceneHandle& outScene, bool includeSimilar = false,
                            bool isFullyLoaded = false, Callback onFailed = {});
    static bool IsSceneLoaded(const std::string& sceneName, bool includeSimilar = false, bool isFullyLoaded = true);
    static engine::SceneHandle GetSceneByName(const std::string& sceneName);
    static void MarkSceneActive(engine::SceneHandle scene);
    static void MarkSceneActiveByName(const std::string& scene);
    static bool CheckScenePresentInBuildSettings(engine::SceneHandle scene);
    // Deprecated: lets every pending load activate at once.
    static void ReleaseAllOperations();

    // Fetched through the configuration cache on every read; none when the
    // asset is missing (the fetch logs why).
    static SceneHandlerConfig* Config();
    // Loads started and not yet released.
    static const std::vector<OperationPtr>& ActiveOperations() { return activeOperations; }

    engine::Event<const std::string&> OnLoadingStarted;
    engine::Event<const std::string&> OnLoadingFinished;

    // Asks the configured scene definition to bring up the game's scenes.
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    static void LoadScene_Runtime(const std::string& sceneName, const std::shared_ptr<SceneLoadSettings>& settings,
                                  const std::shared_ptr<SceneLoadHandle>& handle);
    engine::Routine MonitorLoadScene(OperationPtr operation, std::shared_ptr<SceneLoadSettings> settings,
                                     std::shared_ptr<SceneLoadHandle> handle, std::string sceneName);
    engine::Routine ReplaceSceneEnumerator(engine::SceneHandle toReplace, std::string replaceWith, Callback onComplete,
                                           LoadOptions loadOptions);

    static inline std::vector<OperationPtr> activeOperations;
};
