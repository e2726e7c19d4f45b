/*
 * Switches its own object on or off by comparing each new state with its own.
 */
#include "game/ui/GameStatePanelUI.h"

#include "engine/core/SceneObject.h"

ENGINE_DEFINE_TYPE(GameStatePanelUI, engine::Component)
{
    t.Field<&GameStatePanelUI::activatePanelOnState>("activatePanelOnState");
}

void GameStatePanelUI::OnStateChanged(GameState newState) { GetObject().SetActive(newState == activatePanelOnState); }
