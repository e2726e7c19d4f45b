#pragma once
// The tutorial's panels on the UI: one per stage, one shown at a time. The
// first stage's panel also plays the tapping hand and waits for the miner to
// run.

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/core/ServiceDependencyBehaviour.h"

namespace engine {
class SceneObject;
}
class MovementTutorial;
class PlayerController;
class TextHighlighter;
class TutorialManager;

class TutorialPanel : public ServiceDependencyBehaviour<TutorialPanel> {
    ENGINE_OBJECT(TutorialPanel)
public:
    // Shows the panel of stage `id` (0 to 3) instead of the one shown; 4 hides
    // the one shown; any other id shows the one shown again.
    void ActivatePanel(int id);

    engine::Ref<MovementTutorial> movementTutorial;
    // Dependencies
    engine::Ref<PlayerController> playerController;
    engine::Ref<TutorialManager> tutorialManager;

    engine::Ref<engine::SceneObject> movementTutorialPanel;
    engine::Ref<engine::SceneObject> mineTutorialPanel;
    engine::Ref<engine::SceneObject> sellTutorialPanel;
    engine::Ref<engine::SceneObject> upgradeTutorialPanel;
    engine::Ref<engine::SceneObject> activePanel;
    // The panels' texts; each builds itself.
    engine::Ref<TextHighlighter> mineHighlighter;
    engine::Ref<TextHighlighter> sellHighlighter;
    engine::Ref<TextHighlighter> upgradeHighlighter;

private:
    engine::Routine WaitForMovement();

    engine::RoutineId movementWait = 0;
};
