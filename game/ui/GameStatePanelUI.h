#pragma once
// A panel shown only in one game state: the UI manager hands it every state
// change, and its object is active exactly while the state is its own.

#include "engine/core/Component.h"
#include "game/flow/GameState.h"

class GameStatePanelUI : public engine::Component {
    ENGINE_OBJECT(GameStatePanelUI)
public:
    void OnStateChanged(GameState newState);

    GameState activatePanelOnState = GameState::Intro;
};
