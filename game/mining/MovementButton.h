#pragma once
// The on-screen movement control: pressed, the miner runs; released, he stops.
// The UI toolkit delivers the pointer events to OnPointerDown / OnPointerUp.

#include "engine/core/Object.h"
#include "game/core/ServiceDependencyBehaviour.h"

class PlayerMovement;

class MovementButton : public ServiceDependencyBehaviour<MovementButton> {
    ENGINE_OBJECT(MovementButton)
public:
    void OnPointerDown();
    void OnPointerUp();

    engine::Ref<PlayerMovement> dPlayerMovement; // dependency
};
