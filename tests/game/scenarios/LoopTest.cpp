#include "support/LoopFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/Money.h"
#include "game/economy/UpgradeButton.h"
#include "game/mining/Gem.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PickaxeController.h"
#include "engine/core/Log.h"
#include "game/persistence/InternalAppData.h"

using namespace engine;

namespace {

UpgradeButton* ButtonOn(World& world, const char* objectName)
{
    std::vector<UpgradeButton*> buttons;
    world.FindComponents(buttons, true);
    for (UpgradeButton* b : buttons)
        if (b->GetObject().Name() == objectName)
            return b;
    return nullptr;
}

} // namespace

// From a fresh store to a bought pickaxe: mine four crystals, sell them, pick
// the bundles up, buy a head level and the next kind.
TEST_F(LoopTest, FreshStoreToABoughtPickaxe)
{
    ASSERT_FALSE(Has("PickaxeIndex"));
    ASSERT_EQ(InternalAppData::CurrentMoney(), 0);
    Load();
    EXPECT_EQ(miner->pickaxe, PickaxeTypes::Pickaxe::Stone);
    ASSERT_NE(miner->pickaxeSetter, nullptr);
    EXPECT_EQ(miner->pickaxeSetter->Name(), "Stone"); // the shop ordered its list by kind
    EXPECT_TRUE(miner->curPick);
    EXPECT_EQ(Stored("PickaxeIndex"), 0);
    EXPECT_EQ(ui->coinsUI->text, "<b>0</b>");
    EXPECT_EQ(panel->topUpgradePriceText->text, "10$");
    EXPECT_EQ(panel->pickaxePriceText->text, "20$");

    // Mine: the zone empties into the stack.
    WalkTo(4.0f);
    const int mineFrames = StepUntil([&] { return zone->gems.empty() && !miner->isMining; });
    ASSERT_TRUE(zone->gems.empty());
    EXPECT_EQ(stack->gemList.size(), 4u);
    EXPECT_EQ(stack->stackCount, 4);
    EXPECT_EQ(ui->crystalUI->text, "4");
    EXPECT_EQ(vibrator->requests.size(), 4u); // one vibration per crystal mined
    // Four swings and flights of 0.3 s each, plus up to a physics step each.
    EXPECT_LT(mineFrames, 4 * 40);

    // Sell: every crystal jumps into the cart, the cart rolls, bundles appear.
    WalkTo(12.0f);
    StepUntil([&] { return area->moneyDeployed; });
    EXPECT_TRUE(stack->gemList.empty());
    EXPECT_EQ(stack->stackCount, 0);
    EXPECT_EQ(ui->crystalUI->text, "0");
    const std::vector<Money*> bundles = FindAll<Money>();
    ASSERT_EQ(bundles.size(), 4u);
    int total = 0;
    for (const Money* m : bundles)
        total += m->value;
    EXPECT_EQ(total, 5 + 5 + 5 + 20); // each crystal at its own mineral's price

    // Collect: the balance rises at the touch.
    WalkTo(16.5f);
    Step();
    EXPECT_EQ(InternalAppData::CurrentMoney(), 35);
    EXPECT_FLOAT_EQ(area->moneyCount, 35.0f);
    EXPECT_EQ(ui->coinsUI->text, "<b>35</b>");
    EXPECT_FALSE(area->moneyDeployed);

    // Shop: the panel opens once the miner stands still.
    WalkTo(22.0f);
    StepUntil([&] { return ui->upgradePanel->ActiveSelf(); }, 10);
    ASSERT_TRUE(ui->upgradePanel->ActiveSelf());
    EXPECT_TRUE(shop->panelHasOpend);
    Step();

    ButtonOn(world, "TopButton")->OnPointerUp(); // head level 1 for 10
    Step();
    EXPECT_EQ(InternalAppData::CurrentMoney(), 25);
    EXPECT_EQ(Stored("Stonetop"), 1);
    EXPECT_FLOAT_EQ(miner->mineDistanceZ, 2.0f);

    ButtonOn(world, "PickaxeButton")->OnPointerUp(); // Iron for 20
    Step(10);

    EXPECT_EQ(InternalAppData::CurrentMoney(), 5);
    EXPECT_EQ(Stored("PickaxeIndex"), 1);
    EXPECT_EQ(miner->pickaxe, PickaxeTypes::Pickaxe::Iron);
    EXPECT_EQ(Stored("Stonetop"), 1); // the old kind keeps its levels
    EXPECT_EQ(Stored("Stonebot"), 0);
    EXPECT_EQ(Stored("Irontop"), 1);  // carried over
    EXPECT_EQ(Stored("Ironbot"), 0);
    EXPECT_EQ(panel->pickaxePriceText->text, "100$");
    EXPECT_EQ(panel->topUpgradePriceText->text, "25$");
    EXPECT_EQ(ui->coinsUI->text, "<b>5</b>");
    // The new kind's model holds the carried-over head level: 1 + 0.1.
    Step(40);
    const PickaxeController* held = miner->curPick->GetComponent<PickaxeController>();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->pickaxeSetter, miner->pickaxeSetter);
    EXPECT_TRUE(Near(held->topPart->GetTransform().LocalScale(), Vec3{1.1f, 1.1f, 1.1f}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "every sound played, every template found";

    // What a restart reads back.
    prefs.Reopen();
    EXPECT_EQ(InternalAppData::CurrentMoney(), 5);
    EXPECT_EQ(Stored("PickaxeIndex"), 1);
    EXPECT_EQ(Stored("Irontop"), 1);
}
