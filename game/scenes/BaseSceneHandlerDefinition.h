#pragma once
// Decides which scenes the game consists of and how they are brought up at
// start and replaced at restart. The scene handler's configuration names the
// definition asset; every step does nothing here.

#include "engine/core/DataAsset.h"

class BaseSceneHandlerDefinition : public engine::DataAsset {
    ENGINE_OBJECT(BaseSceneHandlerDefinition)
public:
    // Called once, in this order, on the scene handler's first frame.
    virtual void InitializeSceneHandler() {}
    virtual void OnGameStarted() {}
    virtual void RestartGame() {}
    virtual void LoadDefaultScenes(bool /*ignoreUIScene*/ = false) {}
};
