/*
 * Moves the game between its states and tells listeners about it. A change stores the new state,
 * then sets the time scale, then raises the change event, so listeners of that event find both
 * already in place. A restart touches neither the state nor the events here; it only calls the
 * flow hooks, first for the tweens and then for the scenes.
 */
#include "game/flow/GameManager.h"

#include "engine/core/World.h"
#include "game/flow/GameFlowHooks.h"

using namespace engine;

ENGINE_DEFINE_TYPE(GameManager, ServiceDependencyBehaviour<GameManager>)
{
    t.Field<&GameManager::affectTimeScale>("affectTimeScale");
    t.Field<&GameManager::_currentGameState>("_currentGameState").Protected().RunTime();
    t.Method<&GameManager::StartGame>("StartGame");
    t.Method<&GameManager::RestartGame>("RestartGame");
    t.Method<&GameManager::ProgressToNextLevel>("ProgressToNextLevel");
    t.Method<&GameManager::WinGame>("WinGame");
    t.Method<&GameManager::LoseGame>("LoseGame");
}

void GameManager::ApplyTimeScale(GameState state)
{
    if (affectTimeScale)
        GetTime().timeScale = state == GameState::Intro ? 0.0f : 1.0f;
}

void GameManager::UpdateGameState(GameState newState)
{
    _currentGameState = newState;
    ApplyTimeScale(newState);
    OnGameStateChanged.Invoke(_currentGameState);
}

void GameManager::SyncTimeScaleWithState() { ApplyTimeScale(_currentGameState); }

void GameManager::StartGame()
{
    // Raised before the state changes, so its listeners still read the previous state. Finishing
    // goes the other way round: the state changes first.
    OnGameStarted.Invoke();
    UpdateGameState(GameState::InGame);
}

void GameManager::FinishGameWithOutcome(GameOutcome outcome)
{
    // The first outcome stands: a defeat reported after a victory raises no second event, and a
    // repeated victory does not advance the level index again.
    if (_currentGameState == GameState::GameOver)
        return;
    if (outcome == GameOutcome::Victory)
        GameFlowHooks::AdvanceLevelIndex();
    UpdateGameState(GameState::GameOver);
    OnGameFinished.Invoke(outcome);
}

void GameManager::RestartGame()
{
    GameFlowHooks::KillAllTweens();
    GameFlowHooks::RestartScenes();
}

void GameManager::ProgressToNextLevel()
{
    GameFlowHooks::AdvanceLevelIndex();
    RestartGame();
}
