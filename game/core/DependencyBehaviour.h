#pragma once
// The game's base of every component that takes part in injection: adds the
// `gameManager` dependency with its hook, so every such component (services
// included) receives the GameManager.

#include "engine/core/Object.h"
#include "game/core/Korvo/DependencyBehaviour.h"

class GameManager;

class DependencyBehaviour : public Korvo::DependencyBehaviour {
    ENGINE_OBJECT(DependencyBehaviour)
public:
    engine::Ref<GameManager> gameManager; // hidden in the editor

    // Runs after each (re)assignment of `gameManager`.
    virtual void OnReassignedGameManager() {}
};
