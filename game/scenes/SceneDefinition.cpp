/*
 * Brings the game up from a boot scene named by the scene handler's configuration and from the UI
 * and gameplay scenes named by this asset. At start it loads those that are not loaded yet; a
 * restart replaces only the gameplay scene. Reloads pass the load as a callback to the unload, so
 * that the old scene is dealt with before the new one is requested.
 */
#include "game/scenes/SceneDefinition.h"

#include "engine/scene/SceneLoader.h"
#include "game/core/ObjectExtensions.h"
#include "game/scenes/SceneHandler.h"
#include "game/scenes/SceneHandlerConfig.h"

ENGINE_DEFINE_TYPE(SceneDefinition, BaseSceneHandlerDefinition)
{
    t.Field<&SceneDefinition::reloadGameplayOnStartup>("reloadGameplayOnStartup");
    t.Field<&SceneDefinition::gameplayScene>("gameplayScene").FieldMark(SCENE_ATTRIBUTE);
    t.Field<&SceneDefinition::uiScene>("uiScene").FieldMark(SCENE_ATTRIBUTE);
}

namespace {
void MarkActive(SceneLoadSettings& settings) { settings.markActive = true; }
} // namespace

bool SceneDefinition::Named(const std::string& scene, const char* field) const
{
    if (!scene.empty())
        return true;
    // An empty name would match every scene: the boot scene would be unloaded
    // or replaced in its place.
    ObjectExtensions::LogError(std::string("`") + field + "` names no scene; nothing is loaded or unloaded for it",
                               this);
    return false;
}

std::string SceneDefinition::BootScene()
{
    const SceneHandlerConfig* config = SceneHandler::Config();
    // Empty without a configuration, in which case InitializeSceneHandler loads nothing.
    return config ? config->bootScene : std::string();
}

void SceneDefinition::InitializeSceneHandler()
{
    const std::string boot = BootScene();
    if (boot.empty() || SceneHandler::IsSceneLoaded(boot))
        return;
    engine::SceneLoader::Get().LoadScene(boot);
}

void SceneDefinition::OnGameStarted()
{
    // Named() comes first, so an empty name is logged and never reaches the lookup. The UI scene
    // is requested before the gameplay scene.
    if (Named(uiScene, "uiScene") && !SceneHandler::IsSceneLoaded(uiScene))
        ReloadScene_Ui();
    if (Named(gameplayScene, "gameplayScene") && !SceneHandler::IsSceneLoaded(gameplayScene))
        ReloadScene_Gameplay();
}

void SceneDefinition::ReloadScene_Ui()
{
    if (!Named(uiScene, "uiScene"))
        return;
    // The callback captures this copy instead of `this`, so it does not depend on the asset when
    // it runs.
    const std::string scene = uiScene;
    SceneHandler::UnloadScene(scene, true, [scene] { SceneHandler::LoadSingle(scene); });
}

void SceneDefinition::ReloadScene_Gameplay()
{
    if (!Named(gameplayScene, "gameplayScene"))
        return;
    engine::SceneHandle loadedOrLoading;
    if (SceneHandler::TryGetScene(gameplayScene, loadedOrLoading, true, false)) {
        // A scene that matches is swapped for a fresh load of itself, and MarkActive sets the new
        // load to become the active scene, as in the plain load below.
        SceneHandler::ReplaceWithSameScene(loadedOrLoading, {}, MarkActive);
        return;
    }
    // No scene matches, so the unload fails at once and its callback loads the scene.
    const std::string scene = gameplayScene;
    SceneHandler::UnloadScene(scene, false, [scene] { SceneHandler::LoadSingle(scene, MarkActive); });
}

void SceneDefinition::RestartGame() { ReloadScene_Gameplay(); }

void SceneDefinition::ToggleUiScene()
{
    if (!Named(uiScene, "uiScene"))
        return;
    // When the scene is not loaded, the reload serves as a first load.
    if (SceneHandler::IsSceneLoaded(uiScene))
        SceneHandler::UnloadScene(uiScene, true);
    else
        ReloadScene_Ui();
}

void SceneDefinition::ToggleBootLoaderScene()
{
    const std::string boot = BootScene();
    if (SceneHandler::IsSceneLoaded(boot))
        SceneHandler::UnloadScene(boot, true);
    else
        SceneHandler::LoadSingle(boot);
}

void SceneDefinition::LoadDefaultScenes(bool ignoreUIScene)
{
    RestartGame();
    if (!ignoreUIScene)
        ToggleUiScene();
}
