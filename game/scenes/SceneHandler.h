#pragma once
// Loads, unloads and replaces the boot, UI and gameplay scenes.

#include "game/core/PersistentBehaviour.h"

class SceneHandler : public PersistentBehaviour<SceneHandler> {
    ENGINE_OBJECT(SceneHandler)
public:
};
