#include "game/flow/GameFlowHooks.h"

namespace GameFlowHooks {
void AdvanceLevelIndex() {}
void KillAllTweens() {}
void RestartScenes() {}
} // namespace GameFlowHooks
