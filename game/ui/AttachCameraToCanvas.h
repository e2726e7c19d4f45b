#pragma once
// Gives the canvas on its object the scene's main camera when the game
// starts. It takes part in injection like any dependency component, so it
// hears of every game state manager that registers (a restart included).

#include "game/core/DependencyBehaviour.h"

class AttachCameraToCanvas : public DependencyBehaviour {
    ENGINE_OBJECT(AttachCameraToCanvas)
public:
    void AttachCamera();
    void OnReassignedGameManager() override;
};
