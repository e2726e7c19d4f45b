#pragma once
// Raises its authored event when it is created (typically: start the game).

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

class AutoGameStarter : public engine::Component {
    ENGINE_OBJECT(AutoGameStarter)
public:
    void OnCreate() override;

    engine::UiEvent onLateStart;
};
