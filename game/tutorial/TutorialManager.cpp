#include "game/tutorial/TutorialManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/SceneTemplate.h"
#include "game/core/FrameWaits.h"
#include "game/economy/ChangingArea.h"
#include "game/economy/Stacking.h"
#include "game/economy/UpgradePub.h"
#include "game/mining/Activator.h"
#include "game/mining/EffectPool.h"
#include "game/mining/MineManager.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PlayerController.h"
#include "game/tutorial/Arrow.h"
#include "game/tutorial/TutorialPanel.h"

using namespace engine;

ENGINE_DEFINE_TYPE(TutorialManager, ServiceDependencyBehaviour<TutorialManager>)
{
    t.Field<&TutorialManager::tutorialPanel>("tutorialPanel").Dependency();
    t.Field<&TutorialManager::playerController>("playerController").Dependency();
    t.Field<&TutorialManager::mineManager>("mineManager").Dependency();
    t.Field<&TutorialManager::changingArea>("changingArea").Dependency();
    t.Field<&TutorialManager::upgradePub>("upgradePub").Dependency();
    t.Field<&TutorialManager::stacking>("stacking").Dependency();
    t.Field<&TutorialManager::cam>("cam");
    t.Field<&TutorialManager::arrow>("arrow");
    t.Field<&TutorialManager::arrowHeight>("arrowHeight");
    t.Field<&TutorialManager::currentArrow>("currentArrow").RunTime();
    t.Field<&TutorialManager::tutorialStage>("tutorialStage").Hidden();
    t.Field<&TutorialManager::tutorialFinished>("tutorialFinished").RunTime();
    t.Method<&TutorialManager::StartMineTutorial>("StartMineTutorial");
    t.Method<&TutorialManager::StartUpgradeTutorial>("StartUpgradeTutorial");
}

struct TutorialManager::ArrowCopy {
    BuiltCopy built;
};

TutorialManager::TutorialManager() = default;
TutorialManager::~TutorialManager() = default;

void TutorialManager::OnFirstFrame()
{
    if (tutorialStage != MOVEMENT_STAGE)
        return;
    if (arrow.asset)
        if (SceneObject* copy = arrow.asset->Instantiate(Vec3::Zero(), Quat::Identity(), nullptr)) {
            arrowCopy = std::make_unique<ArrowCopy>(ArrowCopy{BuiltCopy(*copy)});
            copy->SetActive(false);
        }
    // The panels' texts and the UI settle over the first frames; the first
    // panel comes up once they have.
    Ref<TutorialManager> self(this);
    FrameWaits::WaitForFrames(
        *this,
        [self] {
            if (TutorialManager* manager = self.Get())
                if (TutorialPanel* panel = manager->tutorialPanel.Get())
                    panel->ActivatePanel(manager->tutorialStage);
        },
        3);
}

void TutorialManager::StartMineTutorial()
{
    if (tutorialStage != MINE_STAGE)
        return;
    BeginStage(MINE_STAGE, mineManager ? mineManager->activator.Get() : nullptr);
}

void TutorialManager::StartSellTutorial()
{
    if (tutorialStage != SELL_STAGE)
        return;
    BeginStage(SELL_STAGE, changingArea ? changingArea->activator.Get() : nullptr);
}

void TutorialManager::StartUpgradeTutorial()
{
    if (tutorialStage != UPGRADE_STAGE)
        return;
    // Every pickaxe refresh sets the flag, the shop's own at start-up too:
    // only a refresh from now on (a purchase) ends the stage.
    if (PlayerController* miner = playerController.Get())
        miner->upgradeMade = false;
    // A player who has bought everything already cannot make the purchase
    // the stage waits for: it counts as done, and the tutorial ends here.
    if (ShopSoldOut()) {
        Advance();
        Finish();
        return;
    }
    BeginStage(UPGRADE_STAGE, upgradePub ? upgradePub->activator.Get() : nullptr);
}

bool TutorialManager::ShopSoldOut() const
{
    const UpgradePub* shop = upgradePub.Get();
    if (!shop)
        return false; // no shop to look at: the stage waits as it always has
    const int count = static_cast<int>(shop->pickaxes.size());
    if (count == 0)
        return true;
    if (shop->currentPickId < count - 1)
        return false; // a better kind is for sale
    const Pickaxe* held = shop->pickaxes[static_cast<size_t>(std::min(shop->currentPickId, count - 1))];
    return !held || (held->GetTopIndex() >= held->topMaxLevel && held->GetBotIndex() >= held->botMaxLevel);
}

void TutorialManager::Finish()
{
    tutorialFinished = true;
    PutArrowAway();
    if (stageWait)
        StopRoutine(stageWait);
    stageWait = 0;
}

void TutorialManager::PutArrowAway()
{
    SceneObject* old = currentArrow.Get();
    currentArrow = nullptr;
    if (!old)
        return;
    if (arrowCopy && arrowCopy->built.Root() == old && arrowCopy->built.Intact())
        old->SetActive(false);
    else
        Destroy(old);
}

void TutorialManager::BeginStage(int stage, Activator* zone)
{
    // One arrow and one wait at a time, even when a stage method is called
    // again at its own stage.
    PutArrowAway();
    if (stageWait)
        StopRoutine(stageWait);
    stageWait = 0;

    if (!zone)
        Log::Warning(this, "stage {} has no zone indicator to point at; no arrow is shown", stage);
    else if (!arrow.asset)
        Log::Warning(this, "no arrow template; no arrow is shown");
    else {
        const Vec3 at = zone->GetTransform().Position() + Vec3::Up() * arrowHeight;
        // The copy keeps the template's own orientation, wherever it is placed.
        const Quat rotation = arrow.asset->Document().Objects().front().rotation;
        SceneObject* copy = nullptr;
        if (arrowCopy && arrowCopy->built.Intact()) {
            arrowCopy->built.Reset();
            arrowCopy->built.Place(at, rotation, nullptr);
            copy = arrowCopy->built.Root();
        } else {
            copy = arrow.asset->Instantiate(at, rotation, nullptr);
        }
        if (copy) {
            currentArrow = copy;
            if (Arrow* pointer = copy->GetComponent<Arrow>()) {
                pointer->cam = cam;
                pointer->activator = zone;
            }
        }
    }

    switch (stage) {
    case MINE_STAGE: stageWait = StartRoutine(WaitForMine()); break;
    case SELL_STAGE: stageWait = StartRoutine(WaitForMoney()); break;
    case UPGRADE_STAGE: stageWait = StartRoutine(WaitForUpgrade()); break;
    default: break;
    }
}

void TutorialManager::Advance()
{
    stageWait = 0; // the wait that calls this ends with it
    ++tutorialStage;
    if (TutorialPanel* panel = tutorialPanel.Get())
        panel->ActivatePanel(tutorialStage);
}

Routine TutorialManager::WaitForMine()
{
    // A large crystal stands twice in the list, so it alone ends the stage.
    const auto twoOnStack = [this] { return stacking && stacking->gemList.size() > 1; };
    co_await WaitUntil{twoOnStack};
    Advance();
    StartSellTutorial();
}

Routine TutorialManager::WaitForMoney()
{
    // The first bundle of a sale ends the stage, before any is collected. A
    // miner standing where the bundles appear picks one up before the next
    // look, so a bundle made since the stage began counts too.
    const int madeBefore = changingArea ? changingArea->bundlesMade : 0;
    const auto bundleOut = [this, madeBefore] {
        return changingArea && (changingArea->moneyDeployed || changingArea->bundlesMade != madeBefore);
    };
    co_await WaitUntil{bundleOut};
    Advance();
    StartUpgradeTutorial();
}

Routine TutorialManager::WaitForUpgrade()
{
    const auto purchased = [this] { return playerController && playerController->upgradeMade; };
    co_await WaitUntil{purchased};
    Advance();
    Finish();
}
