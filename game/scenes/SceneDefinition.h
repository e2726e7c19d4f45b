#pragma once
// The game's scenes: the boot scene (named by the scene handler's
// configuration) stays loaded; the UI and gameplay scenes are loaded
// additively next to it, and the gameplay scene is replaced by a fresh copy
// on restart.

#include <string>

#include "game/scenes/BaseSceneHandlerDefinition.h"

class SceneDefinition : public BaseSceneHandlerDefinition {
    ENGINE_OBJECT(SceneDefinition)
public:
    void InitializeSceneHandler() override;
    void OnGameStarted() override;
    void RestartGame() override;
    void LoadDefaultScenes(bool ignoreUIScene = false) override;

    void ToggleUiScene();
    void ToggleBootLoaderScene();
    const std::string& GetScene_Gameplay() const { return gameplayScene; }

    bool reloadGameplayOnStartup = false; // kept for the authoring tools; not read at run time
    // Scene names, marked SCENE_ATTRIBUTE; an empty one is refused with an
    // error, since it would match every scene.
    std::string gameplayScene;
    std::string uiScene;

protected:
    void ReloadScene_Gameplay();
    void ReloadScene_Ui();

private:
    // False, with an error naming `field`, when `scene` is empty.
    bool Named(const std::string& scene, const char* field) const;
    // The configuration's boot scene; empty without a configuration.
    static std::string BootScene();
};
