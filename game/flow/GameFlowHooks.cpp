#include "game/flow/GameFlowHooks.h"

#include "engine/tween/Tweens.h"
#include "game/persistence/InternalAppData.h"
#include "game/scenes/BaseSceneHandlerDefinition.h"
#include "game/scenes/SceneHandler.h"
#include "game/scenes/SceneHandlerConfig.h"

namespace GameFlowHooks {

void AdvanceLevelIndex() { InternalAppData::SetCurrentLevelIndex(InternalAppData::CurrentLevelIndex() + 1); }

void KillAllTweens() { engine::Tweens::KillAll(false); }

void RestartScenes()
{
    // A missing configuration has already been logged by the fetch; without
    // it there is nothing to reload.
    SceneHandlerConfig* config = SceneHandler::Config();
    if (config && config->definition)
        config->definition->RestartGame();
}

} // namespace GameFlowHooks
