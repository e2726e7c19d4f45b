#pragma once
// The state of the current game (intro, playing, finished), its events, the
// time scale while the game has not started, progress to the next level, and
// restart by reloading the gameplay scene.

#include "engine/core/Event.h"
#include "game/core/ServiceDependencyBehaviour.h"
#include "game/flow/GameState.h"

class GameManager : public ServiceDependencyBehaviour<GameManager> {
    ENGINE_OBJECT(GameManager)
public:
    void StartGame();
    void RestartGame();
    void ProgressToNextLevel();
    void WinGame() { FinishGameWithOutcome(GameOutcome::Victory); }
    void LoseGame() { FinishGameWithOutcome(GameOutcome::Defeat); }

    GameState CurrentGameState() const { return _currentGameState; }
    bool GameIsActive() const { return _currentGameState == GameState::InGame; }

    engine::Event<> OnGameStarted;
    engine::Event<GameState> OnGameStateChanged;
    engine::Event<GameOutcome> OnGameFinished;

    bool affectTimeScale = true;

protected:
    void UpdateGameState(GameState newState);
    void FinishGameWithOutcome(GameOutcome outcome);

    GameState _currentGameState = GameState::Intro;

private:
    void SyncTimeScaleWithState();
    void ApplyTimeScale(GameState state);
};
