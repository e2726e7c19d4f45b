// Purchases in the fixture scene's shop: prices, affordability, carried-over
// levels, the panel's texts and colours, and the visit of the zone.

#include "support/LoopFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/UpgradeButton.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PickaxeController.h"
#include "game/persistence/InternalAppData.h"

using namespace engine;

namespace {

class UpgradePubTest : public LoopTest {
protected:
    static void Store(const char* key, int value) { PreferenceStore::Shared().SetInt(key, value); }
    // A balance of `money` coins, as if collected.
    void Give(int money) { area->AddMoney(money - InternalAppData::CurrentMoney()); }
    const Color& Green() const { return panel->availableColor; }
    const Color& Red() const { return panel->unavailableColor; }
};

TEST_F(UpgradePubTest, AnOfferBeyondTheBalanceChangesNothing)
{
    Load();
    Give(19);
    shop->UpgradePickaxe();
    Step(5);
    EXPECT_EQ(miner->pickaxe, PickaxeTypes::Pickaxe::Stone);
    EXPECT_EQ(InternalAppData::CurrentMoney(), 19);
    EXPECT_EQ(panel->pickaxePriceText->text, "20$");
    EXPECT_EQ(panel->pickaxeImage->sprite, "Iron");
    EXPECT_EQ(Stored("PickaxeIndex"), 0);
}

TEST_F(UpgradePubTest, ANewKindTakesOverTheOldLevelsCappedAtItsMaximum)
{
    Store("Stonetop", 2);
    Store("Stonebot", 3);
    Load();
    Give(20);
    shop->UpgradePickaxe();
    Step(5);
    EXPECT_EQ(vibrator->requests.size(), 1u); // the purchase vibrates, the free levels do not
    EXPECT_EQ(miner->pickaxe, PickaxeTypes::Pickaxe::Iron);
    EXPECT_EQ(Stored("Irontop"), 2);
    EXPECT_EQ(Stored("Ironbot"), 2); // Iron's handle maximum
    EXPECT_EQ(Stored("Stonetop"), 2);
    EXPECT_EQ(Stored("Stonebot"), 3);
    EXPECT_FLOAT_EQ(miner->mineDistanceZ, 2.5f); // Iron's pickaxeRadius at level 2
    EXPECT_FLOAT_EQ(miner->mineDistanceX, 2.5f); // Iron's pickaxeRange at level 2
    EXPECT_EQ(InternalAppData::CurrentMoney(), 0); // the free levels cost nothing
    EXPECT_EQ(panel->botUpgradePriceText->text, "Maxed");
}

// Levels carried over to a new kind grow its fresh model at once; a head
// bought while that growth still pops starts from the settled scale.
TEST_F(UpgradePubTest, AHeadBoughtJustAfterANewKindGrowsFromTheSettledScale)
{
    Store("Stonetop", 2);
    Load();
    Give(20 + 60);
    shop->UpgradePickaxe(); // Iron, with head level 2 carried over: 1 + 0.1 + 0.2
    Step();                 // the new model's first frame, mid-pop
    ASSERT_EQ(Stored("Irontop"), 2);
    const PickaxeController* model = miner->curPick->GetComponent<PickaxeController>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->pickaxeSetter, miner->pickaxeSetter);
    EXPECT_EQ(model->pickaxeSetter->Name(), "Iron");
    const Transform& head = model->topPart->GetTransform();
    ASSERT_FALSE(Near(head.LocalScale(), Vec3{1.3f, 1.3f, 1.3f})) << "the carried-over growth is still popping";

    shop->UpdateRadius(false); // head level 3 for 60, within the pop's half second
    EXPECT_EQ(Stored("Irontop"), 3);
    Step(60);
    EXPECT_TRUE(Near(head.LocalScale(), Vec3{1.6f, 1.6f, 1.6f})) << head.LocalScale().x;
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(UpgradePubTest, StoredLevelsSetTheReachAtStart)
{
    Store("Stonetop", 1);
    Load();
    Step(2);
    EXPECT_FLOAT_EQ(miner->mineDistanceZ, 2.0f);
    EXPECT_FLOAT_EQ(miner->mineDistanceX, 1.5f); // handle level 0 keeps the authored reach
    EXPECT_EQ(panel->topUpgradePriceText->text, "25$");
}

TEST_F(UpgradePubTest, ExactBalanceBuysAndHalfACoinLessDoesNot)
{
    Load();
    Give(10);
    area->RemoveMoney(0.5f);
    shop->OnTriggerEnter(*miner->GetComponent<BoxCollider>()); // refreshes the colours
    EXPECT_EQ(panel->topUpgradeButtonImage->color, Red());
    shop->UpdateRadius(false);
    EXPECT_EQ(Stored("Stonetop"), 0);
    EXPECT_FLOAT_EQ(area->moneyCount, 9.5f);

    Give(10);
    shop->OnTriggerEnter(*miner->GetComponent<BoxCollider>());
    EXPECT_EQ(panel->topUpgradeButtonImage->color, Green());
    shop->UpdateRadius(false);
    Step(2);
    EXPECT_EQ(Stored("Stonetop"), 1);
    EXPECT_EQ(InternalAppData::CurrentMoney(), 0);
    EXPECT_EQ(panel->topUpgradeButtonImage->color, Red()); // 25 for the next level
}

TEST_F(UpgradePubTest, APartAtItsMaximumReadsMaxedAndKeepsItsColour)
{
    Store("Stonetop", 2);
    Load();
    Give(60);
    shop->UpdateRadius(false); // level 3 of 3 for 60
    Step(2);
    EXPECT_EQ(Stored("Stonetop"), 3);
    EXPECT_EQ(panel->topUpgradePriceText->text, "Maxed");
    const Color before = panel->topUpgradeButtonImage->color;
    Give(1000);
    shop->UpdateRadius(false);
    shop->OnTriggerEnter(*miner->GetComponent<BoxCollider>());
    EXPECT_EQ(Stored("Stonetop"), 3);
    EXPECT_EQ(InternalAppData::CurrentMoney(), 1000);
    EXPECT_EQ(panel->topUpgradeButtonImage->color, before);
}

TEST_F(UpgradePubTest, TheBestKindInHandOffersNothing)
{
    Store("PickaxeIndex", 3);
    Load();
    Give(10000);
    EXPECT_EQ(miner->pickaxeSetter->Name(), "Diamond");
    EXPECT_EQ(panel->pickaxePriceText->text, "Maxed");
    shop->UpgradePickaxe();
    EXPECT_EQ(InternalAppData::CurrentMoney(), 10000);
}

TEST_F(UpgradePubTest, AStoredKindTheShopDoesNotOfferFallsBackWithAWarning)
{
    Store("PickaxeIndex", 9);
    Load();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "the stored pickaxe kind 9 is not offered"));
    ASSERT_NE(miner->pickaxeSetter, nullptr);
    EXPECT_EQ(miner->pickaxeSetter->Name(), "Diamond");
    EXPECT_EQ(Stored("PickaxeIndex"), 3);
}

TEST_F(UpgradePubTest, TooFewDisplayModelsLogAWarningAndShowNone)
{
    Load();
    shop->pickVisuals.resize(1);
    miner->pickaxe = PickaxeTypes::Pickaxe::Gold;
    shop->SwitchDisplayVisual();
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "UpgradePub \"Shop\": pickVisuals has 1 entries, too few for pickaxe kind 2"));
    // Exactly as many entries as the kind's number shows nothing, quietly.
    log.Clear();
    miner->pickaxe = PickaxeTypes::Pickaxe::Iron;
    shop->SwitchDisplayVisual();
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "pickVisuals"));
    EXPECT_FALSE(shop->pickVisuals[0]->ActiveSelf());
}

TEST_F(UpgradePubTest, ShowsTheDisplayModelOfTheKindInHand)
{
    Load();
    EXPECT_TRUE(shop->pickVisuals[0]->ActiveSelf());
    EXPECT_FALSE(shop->pickVisuals[1]->ActiveSelf());
}

TEST_F(UpgradePubTest, PanelOpensOncePerStayAndClosesOnLeaving)
{
    Load();
    const Vec3 camStart = miner->cam->GetTransform().Position();
    WalkTo(22.0f);
    StepUntil([&] { return ui->upgradePanel->ActiveSelf(); }, 5);
    ASSERT_TRUE(ui->upgradePanel->ActiveSelf());
    Step(30);
    EXPECT_FALSE(Near(miner->cam->GetTransform().Position(), camStart)); // at the shop view

    // Walking hides it; standing still again in the same stay does not reopen it.
    button->OnPointerDown();
    Step(2);
    button->OnPointerUp();
    EXPECT_FALSE(ui->upgradePanel->ActiveSelf());
    Step(5);
    EXPECT_FALSE(ui->upgradePanel->ActiveSelf());

    // Leaving returns the camera.
    WalkTo(26.0f);
    EXPECT_FALSE(shop->panelHasOpend);
    Step(120);
    EXPECT_TRUE(Near(miner->cam->GetTransform().Position(), camStart, 1e-3f));
}

// Only the miner opens the panel: a crate left in the shop does not, and
// the camera stays where it is.
TEST_F(UpgradePubTest, AStrayColliderInTheShopOpensNothing)
{
    Load();
    const Vec3 camera = miner->cam->GetTransform().Position();
    SceneObject* crate = world.CreateObject("Crate");
    crate->GetTransform().SetPosition({22, 0, 1});
    crate->AddComponent<BoxCollider>();
    Step(30);
    EXPECT_FALSE(ui->upgradePanel->ActiveSelf());
    EXPECT_FALSE(shop->panelHasOpend);
    EXPECT_TRUE(Near(miner->cam->GetTransform().Position(), camera));
    EXPECT_FALSE(miner->isInZoom);
}

// The camera's move to the shop view is kept alive when done; the next visit's
// replaces it, so a long game does not pile one up per visit.
TEST_F(UpgradePubTest, ShopVisitsLeaveNoTweensBehind)
{
    Load();
    Step(5);
    miner->CamReposition();
    Step(60);
    const int settled = Tweens::System().ActiveCount();
    for (int visit = 0; visit < 20; ++visit) {
        miner->ReturnCam();
        Step(60);
        miner->CamReposition();
        Step(60);
    }
    EXPECT_EQ(Tweens::System().ActiveCount(), settled);
}

TEST_F(UpgradePubTest, TheCloseButtonHidesThePanelAndReturnsTheCamera)
{
    Load();
    const Vec3 camStart = miner->cam->GetTransform().Position();
    WalkTo(22.0f);
    Step(30);
    ui->OpenPanel();
    EXPECT_FALSE(ui->upgradePanel->ActiveSelf());
    Step(120);
    EXPECT_TRUE(Near(miner->cam->GetTransform().Position(), camStart, 1e-3f));
}

TEST_F(UpgradePubTest, ButtonsAreIgnoredWhileTheCameraZooms)
{
    Load();
    Give(1000);
    WalkTo(22.0f);
    StepUntil([&] { return ui->upgradePanel->ActiveSelf(); }, 5);
    ASSERT_TRUE(ui->upgradePanel->ActiveSelf());
    std::vector<UpgradeButton*> buttons;
    world.FindComponents(buttons, true);
    ASSERT_EQ(buttons.size(), 3u);
    miner->isInZoom = true;
    for (UpgradeButton* b : buttons)
        b->OnPointerUp();
    Step(2);
    EXPECT_EQ(InternalAppData::CurrentMoney(), 1000);
    EXPECT_EQ(miner->pickaxe, PickaxeTypes::Pickaxe::Stone);
    miner->isInZoom = false;
    for (UpgradeButton* b : buttons)
        b->OnPointerUp();
    Step(2);
    EXPECT_LT(InternalAppData::CurrentMoney(), 1000);
}

TEST_F(UpgradePubTest, ReturningBeforeAnyShopViewGoesToTheFirstFramePlacement)
{
    Load();
    SceneObject* cam = miner->cam.Get();
    const Vec3 start = cam->GetTransform().Position();
    cam->GetTransform().SetEulerAngles({30, 40, 0});
    cam->GetTransform().SetPosition(start + Vec3{3, 0, 0});
    miner->isInZoom = true;
    miner->ReturnCam();
    Step(120);
    EXPECT_TRUE(Near(cam->GetTransform().Rotation(), Quat::Identity()));
    EXPECT_TRUE(Near(cam->GetTransform().Position(), start, 1e-3f));
    EXPECT_FALSE(miner->isInZoom);
}

} // namespace
