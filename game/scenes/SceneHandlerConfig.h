#pragma once
// The scene handler's configuration asset: the boot scene and the scene
// definition that decides the rest.

#include <string>

#include "game/core/ConfigurationSO.h"

class BaseSceneHandlerDefinition;

// The field mark that gives a text field the authoring tools' scene picker.
inline constexpr const char* SCENE_ATTRIBUTE = "SceneAttribute";

class SceneHandlerConfig : public ConfigurationSO {
    ENGINE_OBJECT(SceneHandlerConfig)
public:
    std::string bootScene; // marked SCENE_ATTRIBUTE
    BaseSceneHandlerDefinition* definition = nullptr;
    // Kept for the authoring tools; not read at run time.
    bool reloadOnStartup = true;
    bool reloadOnStartupEditor = true;
};
