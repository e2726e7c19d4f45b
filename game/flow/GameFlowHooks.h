#pragma once
// The three calls the game state makes into other subsystems: the stored
// level index, the tween engine and the scene definition.

namespace GameFlowHooks {
// Adds one to the stored current level index.
void AdvanceLevelIndex();
// Kills every running tween without completing it.
void KillAllTweens();
// Asks the scene handler's definition to replace the gameplay scene.
void RestartScenes();
} // namespace GameFlowHooks
