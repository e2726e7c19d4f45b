#pragma once
// The scene handler's configuration asset: the boot scene and the scene
// definition that decides the rest.

#include <string>

#include "game/core/ConfigurationSO.h"

class BaseSceneHandlerDefinition;

class SceneHandlerConfig : public ConfigurationSO {
    ENGINE_OBJECT(SceneHandlerConfig)
public:
    std::string bootScene;
    BaseSceneHandlerDefinition* definition = nullptr;
    // Kept for the authoring tools; not read at run time.
    bool reloadOnStartup = true;
    bool reloadOnStartupEditor = true;
};
