#pragma once
// The developer's level control: stores a level index and restarts the game
// on it. Bound to buttons in the authored UI.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class ControlPanel;

class LevelsControl : public engine::Component {
    ENGINE_OBJECT(LevelsControl)
public:
    // Restarts on the stored level index.
    void Reload();

    void OnCreate() override;

    engine::Ref<ControlPanel> _controlPanel; // found on this object or a parent at creation
    int _levelCounter = 0;                   // the level index last confirmed

private:
    int levelCounter() const { return _levelCounter; }
    void SetLevelCounter(int value) { _levelCounter = value < 0 ? 0 : value; }
    // Stores max(levelIndex, 0) as the current level index and restarts the game.
    void ConfirmLevelLoad(int levelIndex);
};
