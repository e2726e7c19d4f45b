/*
 * Restarts the game on a level index kept in InternalAppData. Reload reads the stored index and
 * passes it to ConfirmLevelLoad, which keeps it in the counter, writes it back and then asks the
 * registered GameManager to restart.
 */
#include "game/debug/LevelsControl.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/debug/ControlPanel.h"
#include "game/flow/GameManager.h"
#include "game/persistence/InternalAppData.h"

using namespace engine;

ENGINE_DEFINE_TYPE(LevelsControl, engine::Component)
{
    t.Field<&LevelsControl::_controlPanel>("_controlPanel").Private().RunTime();
    t.Field<&LevelsControl::_levelCounter>("_levelCounter").Private().RunTime();
    t.Method<&LevelsControl::Reload>("Reload");
}

void LevelsControl::OnCreate() { _controlPanel = GetObject().GetComponentInParent<ControlPanel>(); }

void LevelsControl::Reload() { ConfirmLevelLoad(InternalAppData::CurrentLevelIndex()); }

void LevelsControl::ConfirmLevelLoad(int levelIndex)
{
    SetLevelCounter(levelIndex);
    // Stores the counter, not levelIndex, because the setter has raised negatives to zero: -3 is
    // stored as 0. This precedes the GameManager lookup, so the index is kept even when no restart
    // follows.
    InternalAppData::SetCurrentLevelIndex(levelCounter());
    GameManager* game = Korvo::DependencyManager::GetDependency<GameManager>();
    if (!game) {
        Log::Warning(this, "no GameManager is registered; level {} is stored but the game is not restarted",
                     levelCounter());
        return;
    }
    game->RestartGame();
}
