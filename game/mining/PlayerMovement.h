#pragma once
// Runs the miner along the track while the movement button is held, and tells
// the game through the player controller's `isMoving` and the animator.

#include "engine/core/Object.h"
#include "game/core/ServiceDependencyBehaviour.h"

namespace engine {
class TrackFollower;
}
class PlayerController;

class PlayerMovement : public ServiceDependencyBehaviour<PlayerMovement> {
    ENGINE_OBJECT(PlayerMovement)
public:
    void Move();
    void Stop();

    void OnFirstFrame() override;

    engine::Ref<PlayerController> dPlayerController;  // dependency
    engine::Ref<engine::TrackFollower> splineFollower; // moves the miner along the track

private:
    void SetMoving(bool moving);

    // As last told: a Move before the first frame holds past it.
    bool moving = false;
};
