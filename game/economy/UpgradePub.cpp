/*
 * Sells pickaxes and their part upgrades, and opens the shop panel while the player stands in the
 * zone. StartUp sorts the kinds and hands the stored one to the player; UpgradePickaxe and
 * UpgradePart then check, charge, raise the level and have the player's model updated. A kind's
 * number doubles as its index in the list, so currentPickId is usable only after the sort. The
 * trigger methods share panelHasOpend, which limits the panel to one opening per visit.
 */
#include "game/economy/UpgradePub.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/audio/Feedback.h"
#include "game/core/FrameWaits.h"
#include "game/economy/ChangingArea.h"
#include "game/economy/ShopRules.h"
#include "game/economy/UpgradePanel.h"
#include "game/mining/Activator.h"
#include "game/mining/Constants.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PlayerController.h"
#include "game/ui/UiManager.h"

using namespace engine;

ENGINE_DEFINE_TYPE(UpgradePub, ServiceDependencyBehaviour<UpgradePub>)
{
    t.Field<&UpgradePub::pickaxes>("pickaxes");
    t.Field<&UpgradePub::pickVisuals>("pickVisuals");
    t.Field<&UpgradePub::dUiManager>("dUiManager").Dependency();
    t.Field<&UpgradePub::dChangingArea>("dChangingArea").Dependency();
    t.Field<&UpgradePub::playerController>("playerController").Dependency();
    t.Field<&UpgradePub::upgradePanel>("upgradePanel").Dependency();
    t.Field<&UpgradePub::panelHasOpend>("panelHasOpend").RunTime();
    t.Field<&UpgradePub::currentPickId>("currentPickId").Private().RunTime();
    t.Field<&UpgradePub::activator>("activator");
    t.Field<&UpgradePub::oldIndex>("oldIndex").Private().RunTime();
    t.Method<&UpgradePub::UpgradePickaxe>("UpgradePickaxe");
    t.Method<&UpgradePub::UpdateUIElements>("UpdateUIElements");
    t.Method<&UpgradePub::SwitchDisplayVisual>("SwitchDisplayVisual");
}

// An index outside the list and an empty entry both give null and a warning, so callers need only
// the null check.
Pickaxe* UpgradePub::PickaxeAt(int index) const
{
    if (index >= 0 && static_cast<size_t>(index) < pickaxes.size() && pickaxes[static_cast<size_t>(index)])
        return pickaxes[static_cast<size_t>(index)];
    Log::Warning(this, "no pickaxe for kind {}", index);
    return nullptr;
}

SceneObject* UpgradePub::PanelObject() const
{
    const UiManager* ui = dUiManager.Get();
    return ui ? ui->upgradePanel.Get() : nullptr;
}

void UpgradePub::OnFirstFrame()
{
    FrameWaits::WaitForFrame(*this, [this] { StartUp(); });
}

void UpgradePub::StartUp()
{
    // Has to come first: the player's kind is used as a list index just below.
    OrderPickaxes();
    PlayerController* miner = playerController.Get();
    if (!miner || pickaxes.empty())
        return;
    currentPickId = static_cast<int>(miner->pickaxe);
    // A stored kind the shop does not offer (a damaged store) falls back to
    // the nearest kind it has, instead of reading past the list.
    const int last = static_cast<int>(pickaxes.size()) - 1;
    if (currentPickId < 0 || currentPickId > last) {
        Log::Warning(this, "the stored pickaxe kind {} is not offered; kind {} is used", currentPickId,
                     std::clamp(currentPickId, 0, last));
        // With three kinds a stored 7 becomes 2 and a stored -1 becomes 0. Only the shop's index
        // is corrected here.
        currentPickId = std::clamp(currentPickId, 0, last);
    }
    // Set before the two routines start, so that they find the chosen pickaxe.
    miner->pickaxeSetter = PickaxeAt(currentPickId);
    StartRoutine(miner->UpdatePickaxe());
    StartRoutine(miner->ResizePickaxe(true, true));
    UpdateUIElements();
}

void UpgradePub::OrderPickaxes()
{
    // An empty entry sorts as KIND_COUNT, behind the kinds numbered below it, so it does not shift
    // their indexes. Entries of equal kind keep their order.
    std::stable_sort(pickaxes.begin(), pickaxes.end(), [](const Pickaxe* a, const Pickaxe* b) {
        const int ka = a ? static_cast<int>(a->pickaxeUsed) : PickaxeTypes::KIND_COUNT;
        const int kb = b ? static_cast<int>(b->pickaxeUsed) : PickaxeTypes::KIND_COUNT;
        return ka < kb;
    });
}

void UpgradePub::UpgradePickaxe()
{
    // At the last kind there is nothing left to sell: with three kinds this stops at index 2.
    if (currentPickId + 1 >= static_cast<int>(pickaxes.size()))
        return;
    Pickaxe* next = PickaxeAt(currentPickId + 1);
    ChangingArea* area = dChangingArea.Get();
    // Money equal to the price is enough. All refusals come before the index or the money changes.
    if (!next || !area || area->moneyCount < static_cast<float>(next->price))
        return;
    // Kept for CopyUpgradeIndexes, which reads the levels of the pickaxe being replaced.
    oldIndex = currentPickId;
    currentPickId += 1;
    area->RemoveMoney(static_cast<float>(next->price));
    Feedback::Vibrate();
    SetButtonColors();
    UpdatePlayerElements();
}

void UpgradePub::UpdatePlayerElements()
{
    PlayerController* miner = playerController.Get();
    if (!miner)
        return;
    // The new pickaxe has to be in place before the levels are copied, because UpgradePart tests
    // the maximum of the one the player holds.
    miner->pickaxeSetter = PickaxeAt(currentPickId);
    StartRoutine(miner->UpdatePickaxe());
    CopyUpgradeIndexes();
}

void UpgradePub::CopyUpgradeIndexes()
{
    const Pickaxe* old = PickaxeAt(oldIndex);
    const Pickaxe* now = PickaxeAt(currentPickId);
    if (!old || !now)
        return;
    // Each pass raises the new pickaxe by one free level. If the old level is 3 and the new
    // pickaxe starts at 0 with a maximum of 2, the passes for 0 and 1 raise it to 2; the third
    // still makes the call, but UpgradePart turns it down at the maximum.
    for (int i = 0; i < old->GetBotIndex(); ++i)
        if (i <= now->botMaxLevel)
            UpdateRange(true);
    for (int i = 0; i < old->GetTopIndex(); ++i)
        if (i <= now->topMaxLevel)
            UpdateRadius(true);
}

void UpgradePub::UpdateRadius(bool ignorePrice) { UpgradePart(true, ignorePrice); }
void UpgradePub::UpdateRange(bool ignorePrice) { UpgradePart(false, ignorePrice); }

void UpgradePub::UpgradePart(bool top, bool ignorePrice)
{
    PlayerController* miner = playerController.Get();
    if (!miner || !miner->pickaxeSetter)
        return;
    const Pickaxe* held = miner->pickaxeSetter;
    // At (or, from a damaged store, past) the maximum nothing more is sold.
    if ((top ? held->GetTopIndex() : held->GetBotIndex()) >= (top ? held->topMaxLevel : held->botMaxLevel))
        return;
    Pickaxe* kind = PickaxeAt(currentPickId);
    if (!kind)
        return;
    const int level = top ? kind->GetTopIndex() : kind->GetBotIndex();
    const int maxLevel = top ? kind->topMaxLevel : kind->botMaxLevel;
    float price = 0.0f;
    const std::vector<float>& prices = top ? kind->topUpgradePrice : kind->botUpgradePrice;
    // Looked up for free upgrades too, but the result matters only when the upgrade is paid for.
    const bool priced = ShopRules::NextLevelPrice(level, maxLevel, prices, price);
    // A free upgrade skips the price entry, the money and the vibration, so a missing price cannot
    // stop levels from being carried over.
    if (!ignorePrice) {
        ChangingArea* area = dChangingArea.Get();
        if (!priced) {
            Log::Warning(this, "pickaxe \"{}\" has no {} entry for level {}; nothing is sold", kind->Name(),
                         top ? "topUpgradePrice" : "botUpgradePrice", level);
            return;
        }
        if (!area || !ShopRules::CanAfford(area->moneyCount, price))
            return;
        // Charged only after every check has passed; from here on nothing returns early, so money
        // taken always brings a level.
        area->RemoveMoney(price);
        Feedback::Vibrate();
    }
    if (top)
        kind->SetTopIndex(level + 1);
    else
        kind->SetBotIndex(level + 1);
    // Exactly one flag is true, naming the part that changed; StartUp passes both as true.
    StartRoutine(miner->ResizePickaxe(top, !top));
    // Comes after the charge and the new level, since the colours depend on both.
    SetButtonColors();
}

// The current money is read on each call. Without a panel or a changing area the colours stay as
// they are.
void UpgradePub::SetButtonColors()
{
    UpgradePanel* panel = upgradePanel.Get();
    const ChangingArea* area = dChangingArea.Get();
    if (panel && area)
        panel->ShiftColors(area->moneyCount);
}

void UpgradePub::UpdateUIElements()
{
    if (UpgradePanel* panel = upgradePanel.Get())
        panel->UpdateUpgradeUIElements(true, true);
}

void UpgradePub::SwitchDisplayVisual()
{
    // All models are hidden first, so at most one is visible afterwards, and none if a check below
    // returns.
    for (const auto& v : pickVisuals)
        if (SceneObject* o = v.Get())
            o->SetActive(false);
    const PlayerController* miner = playerController.Get();
    if (!miner)
        return;
    const int kind = static_cast<int>(miner->pickaxe);
    const int count = static_cast<int>(pickVisuals.size());
    // A kind one past the list is an expected case and shows nothing, without a warning: with four
    // models kind 4 is silent, while kind 5 is reported.
    if (kind == count)
        return;
    if (kind > count || kind < 0) {
        Log::Warning(this, "pickVisuals has {} entries, too few for pickaxe kind {}; no display model is shown", count,
                     kind);
        return;
    }
    if (SceneObject* o = pickVisuals[static_cast<size_t>(kind)].Get())
        o->SetActive(true);
}

// The camera goes back even when no panel is given. panelHasOpend stays set, so OnTriggerStay does
// not reopen the panel until the player has left the zone.
void UpgradePub::ClosePanel(SceneObject* panel)
{
    if (panel)
        panel->SetActive(false);
    if (PlayerController* miner = playerController.Get())
        miner->ReturnCam();
}

void UpgradePub::OnTriggerEnter(BoxCollider& other)
{
    if (!other.GetObject().CompareTag(Constants::Tags::Player))
        return;
    // Refreshed on entry, so the colours match the money before the panel can open.
    SetButtonColors();
    if (Activator* a = activator.Get())
        a->ShiftColors(true);
}

void UpgradePub::OnTriggerStay(BoxCollider& other)
{
    // Only the miner opens the panel, as in the other zones.
    if (!other.GetObject().CompareTag(Constants::Tags::Player))
        return;
    PlayerController* miner = playerController.Get();
    SceneObject* panel = PanelObject();
    if (!miner)
        return;
    // Walking inside the zone hides the panel but leaves panelHasOpend as it is. A player who
    // walks on and stops again has to leave and come back to see it once more.
    if (miner->isMoving) {
        if (panel)
            panel->SetActive(false);
        return;
    }
    // Opens on the first call that finds the player standing still. The flag is needed besides
    // ActiveSelf, or a panel just closed would open again on the next call.
    if (panel && !panel->ActiveSelf() && !panelHasOpend) {
        panel->SetActive(true);
        miner->CamReposition();
        panelHasOpend = true;
    }
}

void UpgradePub::OnTriggerLeave(BoxCollider& other)
{
    if (!other.GetObject().CompareTag(Constants::Tags::Player))
        return;
    // The camera is moved only when the panel opens, so it is returned only after a visit in which
    // that happened.
    if (panelHasOpend) {
        if (SceneObject* panel = PanelObject())
            panel->SetActive(false);
        if (Activator* a = activator.Get())
            a->ShiftColors(false);
        if (PlayerController* miner = playerController.Get())
            miner->ReturnCam();
    }
    // Cleared on every exit by the player, which allows the next visit to open the panel.
    panelHasOpend = false;
}
