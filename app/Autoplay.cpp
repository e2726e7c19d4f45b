#include "Autoplay.h"

#include <vector>

#include "LiveComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/OrientedBox.h"
#include "game/economy/ChangingArea.h"
#include "game/economy/ShopRules.h"
#include "game/economy/Stacking.h"
#include "game/economy/UpgradeButton.h"
#include "game/economy/UpgradePub.h"
#include "game/flow/GameManager.h"
#include "game/mining/MineManager.h"
#include "game/mining/MovementButton.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PlayerController.h"

namespace {

using app::FindLive;

// The zone picks a crystal at every physics step (50 a second): standing this
// long without a swing means nothing is in reach here.
constexpr int IDLE_FRAMES = 12;
// A short step inside the mine zone, to bring more crystals into reach.
constexpr int STEP_FRAMES = 8;
// Frames between two presses of a shop button, as a quick player would.
constexpr int BUY_GAP = 12;
// How long to wait at the cart for the sale and at the shop for the panel.
constexpr int SELL_WAIT_LIMIT = 60 * 20;
constexpr int SHOP_WAIT_LIMIT = 60 * 5;

template <class T>
void Keep(engine::Ref<T>& ref, engine::World& world)
{
    if (!ref)
        ref = FindLive<T>(world);
}

} // namespace

bool Autoplay::Refresh()
{
    // A restart replaces the gameplay scene: every reference is found again,
    // and the round starts over with a new miner that has seen no press (a
    // press held across the restart is let go, to be made again).
    if (!miner && holding && button) {
        button->OnPointerUp();
        holding = false;
    }
    if (!miner) {
        SetGoal(Goal::Mine);
        wasInMine = minedThisPass = false;
    }
    Keep(miner, world);
    Keep(stack, world);
    Keep(button, world);
    Keep(mine, world);
    Keep(area, world);
    Keep(shop, world);
    Keep(game, world);
    return miner && stack && button;
}

void Autoplay::Walk()
{
    if (!holding)
        button->OnPointerDown();
    holding = true;
}

void Autoplay::Stop()
{
    if (holding)
        button->OnPointerUp();
    holding = false;
}

bool Autoplay::InZone(const engine::Component* zone) const
{
    if (!zone)
        return false;
    const auto* zoneBox = zone->GetObject().GetComponent<engine::BoxCollider>();
    const auto* minerBox = miner->GetObject().GetComponent<engine::BoxCollider>();
    if (!zoneBox || !minerBox)
        return false;
    return engine::Overlaps(zoneBox->WorldBox(), minerBox->WorldBox());
}

void Autoplay::SetGoal(Goal g)
{
    goal = g;
    waitFrames = 0;
    idleFrames = 0;
    stepFrames = 0;
    failedBuys = 0;
}

void Autoplay::Step()
{
    if (!Refresh())
        return;
    if (game && game->CurrentGameState() == GameState::Intro) {
        game->StartGame();
        return;
    }
    switch (goal) {
    case Goal::Mine:
        StepMine();
        break;
    case Goal::Sell:
        StepSell();
        break;
    case Goal::Shop:
        StepShop();
        break;
    }
}

void Autoplay::StepMine()
{
    const bool inMine = InZone(mine.Get());
    const bool full = static_cast<int>(stack->gemList.size()) >= stack->gemLimit;
    const bool left = wasInMine && !inMine;
    wasInMine = inMine;
    if (!inMine) {
        if (left) {
            const bool mined = minedThisPass;
            minedThisPass = false;
            if (!stack->gemList.empty()) {
                SetGoal(Goal::Sell);
            } else if (!mined && game) {
                // A whole pass without a swing: nothing here is in reach of
                // this pickaxe any more. On to the next level, a fresh mine.
                Stop();
                game->ProgressToNextLevel();
                SetGoal(Goal::Mine);
                return;
            }
        }
        Walk();
        return;
    }
    if (full) {
        SetGoal(Goal::Sell);
        Walk();
        return;
    }
    if (miner->isMining) {
        Stop();
        idleFrames = 0;
        minedThisPass = true;
        return;
    }
    if (stepFrames > 0) {
        --stepFrames;
        if (stepFrames == 0)
            Stop();
        return;
    }
    Stop();
    if (++idleFrames > IDLE_FRAMES) {
        idleFrames = 0;
        stepFrames = STEP_FRAMES;
        Walk();
    }
}

void Autoplay::StepSell()
{
    if (!InZone(area.Get())) {
        // Past the cart with crystals still on the back (no selling area, or
        // walked through it): carry on round the track.
        Walk();
        return;
    }
    Stop();
    ++waitFrames;
    const bool unloaded = stack->gemList.empty() && !area->isUnloading;
    if ((unloaded && area->moneyDeployed) || waitFrames > SELL_WAIT_LIMIT) {
        // The bundles lie ahead on the track: walking on collects them.
        SetGoal(Goal::Shop);
        Walk();
    }
}

bool Autoplay::TryBuy()
{
    UpgradePub* pub = shop.Get();
    const Pickaxe* held = miner->pickaxeSetter;
    if (!pub || !area || !held)
        return false;
    const float money = area->moneyCount;
    bool wantKind = false, wantTop = false, wantBot = false;
    const size_t next = static_cast<size_t>(pub->currentPickId) + 1;
    if (next < pub->pickaxes.size() && pub->pickaxes[next] &&
        ShopRules::CanAfford(money, static_cast<float>(pub->pickaxes[next]->price))) {
        wantKind = true;
    } else {
        float top = 0, bot = 0;
        const bool topOk = ShopRules::NextLevelPrice(held->GetTopIndex(), held->topMaxLevel, held->topUpgradePrice, top) &&
                           ShopRules::CanAfford(money, top);
        const bool botOk = ShopRules::NextLevelPrice(held->GetBotIndex(), held->botMaxLevel, held->botUpgradePrice, bot) &&
                           ShopRules::CanAfford(money, bot);
        if (topOk && (!botOk || top <= bot))
            wantTop = true;
        else if (botOk)
            wantBot = true;
    }
    if (!wantKind && !wantTop && !wantBot)
        return false;
    // The panel's own button, released as a finger would.
    std::vector<UpgradeButton*> buttons;
    world.FindComponents(buttons, false);
    for (UpgradeButton* b : buttons) {
        if ((wantKind && b->isPickaxeButton) || (wantTop && b->isTopUpgradeButton) ||
            (wantBot && b->isBotUpgradeButton)) {
            b->OnPointerUp();
            return true;
        }
    }
    return false;
}

void Autoplay::StepShop()
{
    if (!InZone(shop.Get())) {
        Walk();
        return;
    }
    Stop();
    ++waitFrames;
    const bool ready = shop->panelHasOpend && !miner->isInZoom;
    if (!ready) {
        if (waitFrames > SHOP_WAIT_LIMIT) {
            SetGoal(Goal::Mine);
            Walk();
        }
        return;
    }
    if (buyCooldown > 0) {
        --buyCooldown;
        return;
    }
    const float before = area ? area->moneyCount : 0.0f;
    const bool pressed = TryBuy();
    buyCooldown = BUY_GAP;
    if (pressed && area && area->moneyCount < before) {
        ++purchases;
        engine::Log::Info("Autoplay: bought for {} at {} s; now {} kind, {}/{}",
                          static_cast<int>(before - area->moneyCount), world.time.frameCount / 60,
                          static_cast<int>(miner->pickaxe),
                          miner->pickaxeSetter ? miner->pickaxeSetter->GetTopIndex() : 0,
                          miner->pickaxeSetter ? miner->pickaxeSetter->GetBotIndex() : 0);
        failedBuys = 0;
        return;
    }
    // Nothing affordable, or a press that bought nothing twice over: go on.
    if (!pressed || ++failedBuys >= 2) {
        SetGoal(Goal::Mine);
        Walk();
    }
}
