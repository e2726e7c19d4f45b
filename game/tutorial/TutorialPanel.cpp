/*
 * Switches the tutorial's panels and carries the player from the movement stage into the mining
 * one. ActivatePanel hides the panel in activePanel, picks the one for the given stage and shows
 * it; for the movement stage it also starts WaitForMovement. That routine raises the stage number
 * held by the tutorial manager, calls ActivatePanel again and then hands control to the manager,
 * which calls back here for the later stages.
 */
#include "game/tutorial/TutorialPanel.h"

#include "engine/core/SceneObject.h"
#include "game/mining/PlayerController.h"
#include "game/tutorial/MovementTutorial.h"
#include "game/tutorial/TextHighlighter.h"
#include "game/tutorial/TutorialManager.h"

using namespace engine;

ENGINE_DEFINE_TYPE(TutorialPanel, ServiceDependencyBehaviour<TutorialPanel>)
{
    t.Field<&TutorialPanel::movementTutorial>("movementTutorial");
    t.Field<&TutorialPanel::playerController>("playerController").Dependency();
    t.Field<&TutorialPanel::tutorialManager>("tutorialManager").Dependency();
    t.Field<&TutorialPanel::movementTutorialPanel>("movementTutorialPanel");
    t.Field<&TutorialPanel::mineTutorialPanel>("mineTutorialPanel");
    t.Field<&TutorialPanel::sellTutorialPanel>("sellTutorialPanel");
    t.Field<&TutorialPanel::upgradeTutorialPanel>("upgradeTutorialPanel");
    t.Field<&TutorialPanel::activePanel>("activePanel").RunTime();
    t.Field<&TutorialPanel::mineHighlighter>("mineHighlighter");
    t.Field<&TutorialPanel::sellHighlighter>("sellHighlighter");
    t.Field<&TutorialPanel::upgradeHighlighter>("upgradeHighlighter");
}

void TutorialPanel::ActivatePanel(int id)
{
    if (SceneObject* shown = activePanel.Get())
        shown->SetActive(false);

    switch (id) {
    case TutorialManager::MOVEMENT_STAGE:
        activePanel = movementTutorialPanel;
        if (MovementTutorial* hand = movementTutorial.Get())
            hand->PlayTapSequence();
        // Shown again, the panel still waits once.
        if (movementWait)
            StopRoutine(movementWait);
        movementWait = StartRoutine(WaitForMovement());
        break;
    case TutorialManager::MINE_STAGE: activePanel = mineTutorialPanel; break;
    case TutorialManager::SELL_STAGE: activePanel = sellTutorialPanel; break;
    case TutorialManager::UPGRADE_STAGE: activePanel = upgradeTutorialPanel; break;
    default: break;
    }

    // An id without a panel of its own leaves activePanel as it was, so this finds the panel just
    // hidden above. For stage 4 it ends up inactive again.
    if (SceneObject* shown = activePanel.Get()) {
        shown->SetActive(true);
        // The end of the tutorial: no panel stays up.
        if (id == TutorialManager::FINISHED_STAGE)
            shown->SetActive(false);
    }
}

Routine TutorialPanel::WaitForMovement()
{
    const auto running = [this] { return playerController && playerController->isMoving; };
    // A missing controller counts as not moving, so the wait goes on until one is there and
    // running.
    co_await WaitUntil{running};
    // Cleared before anything else, so a later showing of the movement panel doesn't try to stop a
    // wait that has already ended.
    movementWait = 0;
    if (MovementTutorial* hand = movementTutorial.Get())
        hand->moveTween.Kill();
    if (TutorialManager* manager = tutorialManager.Get()) {
        // The stage must go up before StartMineTutorial, which returns at once at any other stage:
        // 0 becomes 1, the mine panel comes up, then the arrow and the next wait start.
        ++manager->tutorialStage;
        ActivatePanel(manager->tutorialStage);
        manager->StartMineTutorial();
    }
}
