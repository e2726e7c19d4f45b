/*
 * Shows what the shop sells and passes button presses on to it. UpdateUpgradeUIElements writes the
 * texts and pictures, ShiftColors tints the two part buttons by the money given, and the Send
 * methods call the shop, which does the price checks. Prices and levels are read from the shop's
 * pickaxes on each call and not stored here, so the display changes only when one of the two
 * update methods is called.
 */
#include "game/economy/UpgradePanel.h"

#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/ShopRules.h"
#include "game/economy/UpgradePub.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PlayerController.h"

using namespace engine;

ENGINE_DEFINE_TYPE(UpgradePanel, ServiceDependencyBehaviour<UpgradePanel>)
{
    t.Field<&UpgradePanel::topUpgradePriceText>("topUpgradePriceText");
    t.Field<&UpgradePanel::botUpgradePriceText>("botUpgradePriceText");
    t.Field<&UpgradePanel::pickaxePriceText>("pickaxePriceText");
    t.Field<&UpgradePanel::topUpgradeButtonImage>("topUpgradeButtonImage");
    t.Field<&UpgradePanel::botUpgradeButtonImage>("botUpgradeButtonImage");
    t.Field<&UpgradePanel::topUpgradeImage>("topUpgradeImage");
    t.Field<&UpgradePanel::botUpgradeImage>("botUpgradeImage");
    t.Field<&UpgradePanel::pickaxeImage>("pickaxeImage");
    t.Field<&UpgradePanel::availableColor>("availableColor");
    t.Field<&UpgradePanel::unavailableColor>("unavailableColor");
    t.Field<&UpgradePanel::upgradePub>("upgradePub").Dependency();
    t.Field<&UpgradePanel::playerController>("playerController").Dependency();
    t.Method<&UpgradePanel::SendPickaxeUpgradeRequest>("SendPickaxeUpgradeRequest");
    t.Method<&UpgradePanel::SendTopUpgradeRequest>("SendTopUpgradeRequest");
    t.Method<&UpgradePanel::SendBotUpgradeRequest>("SendBotUpgradeRequest");
}

namespace {
// An index outside the list gives null, which lets callers ask for the kind after the last one
// without a check of their own.
const Pickaxe* KindAt(const UpgradePub& pub, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= pub.pickaxes.size())
        return nullptr;
    return pub.pickaxes[static_cast<size_t>(index)];
}

void ColourPart(Image* button, int level, int maxLevel, const std::vector<float>& prices, float money,
                Color available, Color unavailable)
{
    // A part at its maximum keeps the colour it had.
    if (!button || level == maxLevel)
        return;
    float price = 0.0f;
    // The result tells whether a price exists for the next level. It has to be tested before the
    // price is used, or a missing entry would pass as a price of 0; instead it gives the
    // unavailable colour.
    const bool priced = ShopRules::NextLevelPrice(level, maxLevel, prices, price);
    button->color = priced && ShopRules::CanAfford(money, price) ? available : unavailable;
}
} // namespace

// The kind comes from the shop's currentPickId, whereas UpdateUpgradeUIElements takes it from the
// player's pickaxe. With no such kind both buttons keep their colours.
void UpgradePanel::ShiftColors(float moneyCount)
{
    const UpgradePub* pub = upgradePub.Get();
    const Pickaxe* kind = pub ? KindAt(*pub, pub->currentPickId) : nullptr;
    if (!kind)
        return;
    ColourPart(topUpgradeButtonImage.Get(), kind->GetTopIndex(), kind->topMaxLevel, kind->topUpgradePrice, moneyCount,
               availableColor, unavailableColor);
    ColourPart(botUpgradeButtonImage.Get(), kind->GetBotIndex(), kind->botMaxLevel, kind->botUpgradePrice, moneyCount,
               availableColor, unavailableColor);
}

void UpgradePanel::UpdateUpgradeUIElements(bool updatePickaxeUI, bool updatePickaxeUpgradeUI)
{
    const UpgradePub* pub = upgradePub.Get();
    const PlayerController* miner = playerController.Get();
    if (!pub || !miner)
        return;
    const int kindIndex = static_cast<int>(miner->pickaxe);
    const Pickaxe* kind = KindAt(*pub, kindIndex);
    // This half advertises the next kind, the half below describes the present one, and a caller
    // can refresh either alone.
    if (updatePickaxeUI) {
        const int last = static_cast<int>(pub->pickaxes.size()) - 1;
        // With three kinds, index 2 is the last: the text says so and the picture stays as it was.
        // Index 1 shows the price and icon of kind 2.
        if (kindIndex >= last) {
            if (TextLabel* text = pickaxePriceText.Get())
                text->text = ShopRules::MAXED_TEXT;
        } else if (const Pickaxe* next = KindAt(*pub, kindIndex + 1)) {
            if (TextLabel* text = pickaxePriceText.Get())
                text->text = ShopRules::PickaxePriceText(next->price);
            if (Image* image = pickaxeImage.Get())
                image->sprite = next->icon;
        }
    }
    // Levels, maximum and price list all come from the same kind, so the text matches the part it
    // stands beside. An unknown kind skips this half only.
    if (updatePickaxeUpgradeUI && kind) {
        if (TextLabel* text = topUpgradePriceText.Get())
            text->text = ShopRules::UpgradePriceText(kind->GetTopIndex(), kind->topMaxLevel, kind->topUpgradePrice);
        if (Image* image = topUpgradeImage.Get())
            image->sprite = kind->topUpgradeIcon;
        if (TextLabel* text = botUpgradePriceText.Get())
            text->text = ShopRules::UpgradePriceText(kind->GetBotIndex(), kind->botMaxLevel, kind->botUpgradePrice);
        if (Image* image = botUpgradeImage.Get())
            image->sprite = kind->botUpgradeIcon;
    }
}

void UpgradePanel::SendPickaxeUpgradeRequest()
{
    if (UpgradePub* pub = upgradePub.Get())
        pub->UpgradePickaxe();
}

void UpgradePanel::SendTopUpgradeRequest()
{
    // False means the price is not ignored: a request from a button has to be paid for. The free
    // form is what the shop uses to carry levels over to a new pickaxe.
    if (UpgradePub* pub = upgradePub.Get())
        pub->UpdateRadius(false);
}

void UpgradePanel::SendBotUpgradeRequest()
{
    if (UpgradePub* pub = upgradePub.Get())
        pub->UpdateRange(false);
}
