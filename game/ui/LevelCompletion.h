#pragma once
// Finishes the level as won when the miner walks into the mine zone with
// nothing on his back and nothing left there that he could dig: from no place
// of his track inside the zone would it hand him a crystal, with his pickaxe's
// kind and reach as they are. The win panel's next level then brings a fresh
// mine. Without it a player whose pickaxe had dug out all it could reach here
// had no way on (the mine is never refilled during play). Sits on the mine
// zone's object, beside its MineManager and trigger volume.

#include "engine/core/Object.h"
#include "game/core/DependencyBehaviour.h"

namespace engine {
class BoxCollider;
}
class PlayerController;
class PlayerMovement;
class Stacking;

class LevelCompletion : public DependencyBehaviour {
    ENGINE_OBJECT(LevelCompletion)
public:
    // Whether the zone would still hand the miner a crystal from some place
    // of his track inside it (tried every `trackStep` along the track). True
    // when it cannot tell (no zone, miner, track or volumes), so a scene
    // without them never ends.
    bool AnythingLeftToDig() const;

    void OnTriggerEnter(engine::BoxCollider& other) override;

    engine::Ref<PlayerController> playerController; // dependency
    engine::Ref<PlayerMovement> playerMovement;     // dependency: the miner's track
    engine::Ref<Stacking> stacking;                 // dependency
    float trackStep = 0.1f;                         // world units between the places tried
};
