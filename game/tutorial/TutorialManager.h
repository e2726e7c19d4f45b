#pragma once
// Leads a new player through the loop in four stages: run (hold the movement
// button), mine, sell, upgrade. Each stage shows its panel; from the mining
// stage on an arrow hovers over the zone to go to. The stage is not stored:
// every load of the scene starts the tutorial again.
//
// The upgrade stage ends on a purchase made after the stage began. The
// miner's `upgradeMade` is already set by the shop's start-up refresh, so the
// stage clears it when it begins and waits for the next refresh, which only a
// purchase brings. A player who owns the last kind with its head and handle
// at their highest levels has nothing left to buy: for him the stage counts
// as done when it would begin, and the tutorial ends there (stage 4).

#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"
#include "game/core/ServiceDependencyBehaviour.h"

namespace engine {
class SceneObject;
}
class Activator;
class Arrow;
class ChangingArea;
class MineManager;
class PlayerController;
class Stacking;
class TutorialPanel;
class UpgradePub;

class TutorialManager : public ServiceDependencyBehaviour<TutorialManager> {
    ENGINE_OBJECT(TutorialManager)
public:
    static constexpr int MOVEMENT_STAGE = 0;
    static constexpr int MINE_STAGE = 1;
    static constexpr int SELL_STAGE = 2;
    static constexpr int UPGRADE_STAGE = 3;
    static constexpr int FINISHED_STAGE = 4;

    TutorialManager();
    ~TutorialManager() override;

    // Each does nothing unless the tutorial is at its stage.
    void StartMineTutorial();
    void StartUpgradeTutorial();

    void OnFirstFrame() override;

    // Dependencies
    engine::Ref<TutorialPanel> tutorialPanel;
    engine::Ref<PlayerController> playerController;
    engine::Ref<MineManager> mineManager;
    engine::Ref<ChangingArea> changingArea;
    engine::Ref<UpgradePub> upgradePub;
    engine::Ref<Stacking> stacking;

    engine::Ref<engine::SceneObject> cam;  // what the arrows face
    engine::TemplateOf<Arrow> arrow;       // the hovering arrow
    float arrowHeight = 2.0f;              // how far above a zone's indicator the arrow hovers
    engine::Ref<engine::SceneObject> currentArrow;
    int tutorialStage = 0;                 // a scene that authors another value shows no tutorial
    bool tutorialFinished = false;

private:
    void StartSellTutorial();
    // Puts the arrow over `zone`, as a new copy of its template would be, and
    // starts the stage's wait in place of the old one.
    void BeginStage(int stage, Activator* zone);

    engine::Routine WaitForMine();
    engine::Routine WaitForMoney();
    engine::Routine WaitForUpgrade();
    void Advance();
    // The shop has nothing left to sell: the last kind is held, at its
    // highest head and handle levels.
    bool ShopSoldOut() const;
    // The tutorial's end: no arrow, no wait.
    void Finish();

    engine::RoutineId stageWait = 0; // the running stage's wait

    // The arrow, built on the first frame when the tutorial is to be shown
    // and moved from stage to stage (switched off in between), rather than
    // built anew in play each time a stage begins.
    struct ArrowCopy;
    std::unique_ptr<ArrowCopy> arrowCopy;
    // Takes the current arrow off: switched off when it is the tutorial's
    // own, destroyed otherwise.
    void PutArrowAway();
};
