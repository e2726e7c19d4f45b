// Unloading the stack into the cart, the sale, the money bundles and the
// balance, in the fixture scene.

#include "support/LoopFixture.h"

#include <algorithm>
#include <string>

#include "engine/anim/TrackFollower.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/Money.h"
#include "game/mining/Gem.h"
#include "game/mining/Mineral.h"
#include "game/mining/PlayerMovement.h"
#include "game/persistence/InternalAppData.h"

using namespace engine;

namespace {

class ChangingAreaTest : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        Load();
        ruby = Resources::Load<Mineral>("Minerals/Ruby");
        emerald = Resources::Load<Mineral>("Minerals/Emerald");
        boulder = Resources::Load<Mineral>("Minerals/Boulder");
        ASSERT_TRUE(ruby && emerald && boulder) << "a mineral of the fixture's resources did not load";
    }

    // A crystal that has already landed on top of the stack.
    Gem* Landed(Mineral* mineral)
    {
        SceneObject* o = world.CreateObject("Stacked " + std::to_string(stack->gemList.size()));
        o->GetTransform().SetParent(&stack->stackingPoint->GetTransform(), false);
        Gem* g = o->AddComponent<Gem>();
        g->mineral = mineral;
        g->tweenTime = 0.2f;
        g->jumpPower = 1.0f;
        stack->gemList.push_back(g);
        if (mineral->isLarge)
            stack->gemList.push_back(g);
        return g;
    }

    int BundleTotal(int& count)
    {
        int total = 0;
        count = 0;
        for (const Money* m : FindAll<Money>()) {
            total += m->value;
            ++count;
        }
        return total;
    }

    Mineral* ruby = nullptr;
    Mineral* emerald = nullptr;
    Mineral* boulder = nullptr;
};

TEST_F(ChangingAreaTest, ElevenMixedCrystalsShareTenBundles)
{
    for (int i = 0; i < 10; ++i)
        Landed(ruby);
    Landed(emerald);
    // Eleven entries in rows of four: two full rows and three slots of a third.
    stack->rowSlots = {4, 4};
    stack->zCount = 2;
    stack->stackCount = 3;

    WalkTo(12.0f);
    StepUntil([&] { return area->moneyDeployed; }, 1200);
    int count = 0;
    const int total = BundleTotal(count);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(total, 70); // (10 x 5 + 20) shared by ten bundles of 7
    for (const Money* m : FindAll<Money>())
        EXPECT_EQ(m->value, 7);
    EXPECT_TRUE(stack->gemList.empty());
    EXPECT_EQ(stack->stackCount, 0);
    EXPECT_EQ(stack->zCount, 0.0f);
    EXPECT_EQ(area->gemParent->GetTransform().ChildCount(), 0); // sold crystals are gone
}

TEST_F(ChangingAreaTest, ALargeCrystalOnTopGivesBackTwoEntries)
{
    Landed(ruby);
    Gem* big = Landed(boulder);
    stack->stackCount = 3;
    WalkTo(12.0f);
    StepUntil([&] { return stack->gemList.size() < 3; }, 120);
    EXPECT_EQ(stack->gemList.size(), 1u);
    EXPECT_EQ(stack->stackCount, 1);
    EXPECT_EQ(ui->crystalUI->text, "1"); // the entries left
    EXPECT_EQ(&big->GetTransform().Parent()->GetObject(), area->gemParent.Get());
}

TEST_F(ChangingAreaTest, WalkingOffMidUnloadSellsOnlyWhatIsInTheCart)
{
    for (int i = 0; i < 3; ++i)
        Landed(ruby);
    stack->stackCount = 3;
    WalkTo(12.0f);
    StepUntil([&] { return static_cast<bool>(area->curGem); }, 30);
    ASSERT_TRUE(area->curGem);
    button->OnPointerDown(); // the crystal in the air still lands in the cart
    StepUntil([&] { return MinerX() > 14.8f; }, 120);
    button->OnPointerUp();
    EXPECT_EQ(stack->gemList.size(), 2u);
    StepUntil([&] { return area->moneyDeployed; }, 180);
    int count = 0;
    EXPECT_EQ(BundleTotal(count), 5);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(stack->gemList.size(), 2u); // the rest stays on the stack
}

// While one crystal is in the air to the cart, a tap (the miner moves for a
// moment and stands again) starts no second unload: each crystal jumps once,
// the slots given back always match the list, and each is paid once.
TEST_F(ChangingAreaTest, ATapWhileACrystalIsInTheAirStartsNoSecondUnload)
{
    for (int i = 0; i < 3; ++i)
        Landed(ruby);
    stack->stackCount = 3;
    ui->OnCrystalUpdate(3);
    WalkTo(12.0f);
    StepUntil([&] { return static_cast<bool>(area->curGem); }, 30);
    ASSERT_TRUE(area->curGem);
    Step(2); // the first crystal is in the air
    button->OnPointerDown();
    Step(2);
    button->OnPointerUp();
    ASSERT_LT(MinerX(), 13.5f) << "the tap must leave the miner in the zone";
    std::vector<Gem*> inCart;
    for (int frame = 0; frame < 240 && !area->moneyDeployed; ++frame) {
        Step();
        ASSERT_EQ(stack->stackCount, static_cast<int>(stack->gemList.size())) << "frame " << frame;
        ASSERT_EQ(ui->crystalUI->text, std::to_string(stack->gemList.size())) << "frame " << frame;
    }
    int count = 0;
    EXPECT_EQ(BundleTotal(count), 15);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(stack->gemList.empty());
    EXPECT_EQ(stack->stackCount, 0);
}

// A large crystal still on the stack counts once on the crystal counter
// while the crystals above it are unloaded.
TEST_F(ChangingAreaTest, TheCounterCountsALargeCrystalOnceDuringTheUnload)
{
    Landed(boulder);
    Landed(ruby);
    stack->stackCount = 3;
    WalkTo(12.0f);
    StepUntil([&] { return stack->gemList.size() < 3; }, 120);
    ASSERT_EQ(stack->gemList.size(), 2u);
    EXPECT_EQ(ui->crystalUI->text, "1");
}

// Coming back while the cart is still on its trip starts no second trip on
// the same cart; once the trip is over the cart is free for the next one.
TEST_F(ChangingAreaTest, AReturnDuringATripStartsNoSecondTrip)
{
    Transform& cart = area->gemCart->GetTransform();
    const Vec3 railStart = area->pathPoints.front()->GetTransform().Position();
    TrackFollower* follower = Find<PlayerMovement>()->splineFollower.Get();
    ASSERT_NE(follower, nullptr);

    Landed(ruby);
    stack->stackCount = 1;
    WalkTo(12.0f);
    const float inTheZone = follower->Distance();
    // Back to where the miner first stood, and a tap there: he moved, and stands again.
    const auto comeBack = [&] {
        follower->SetDistance(inTheZone);
        miner->GetTransform().SetPosition(follower->TrackPoint(inTheZone));
        button->OnPointerDown();
        Step(2);
        button->OnPointerUp();
    };
    StepUntil([&] { return area->path.IsActive(); }, 60);
    ASSERT_TRUE(area->path.IsActive());
    const Tween trip = area->path;
    button->OnPointerDown(); // leave the zone at once, the trip under way
    StepUntil([&] { return MinerX() > 14.8f; }, 120);
    button->OnPointerUp();

    // Back in the zone with a fresh crystal before the cart is back.
    Landed(ruby);
    stack->stackCount = 1;
    comeBack();
    Step(30);
    ASSERT_TRUE(stack->gemList.empty()) << "the second crystal is in the cart";
    EXPECT_TRUE(trip.IsActive());
    EXPECT_EQ(area->path.Index(), trip.Index()) << "still the first trip";
    StepUntil([&] { return !trip.IsActive(); }, 180);
    // The trip is over: the cart is back and nothing moves it any more.
    EXPECT_TRUE(Near(cart.Position(), railStart));
    Step(60);
    EXPECT_TRUE(Near(cart.Position(), railStart));
    int count = 0;
    EXPECT_EQ(BundleTotal(count), 10);
    EXPECT_EQ(count, 2);

    // The next sale takes the cart out again.
    Landed(ruby);
    stack->stackCount = 1;
    comeBack();
    StepUntil([&] { return area->path.IsActive(); }, 60);
    EXPECT_TRUE(area->path.IsActive());
    EXPECT_NE(area->path.Index(), trip.Index());
}

TEST_F(ChangingAreaTest, APurchaseKeepsTheFractionOutOfTheStore)
{
    area->AddMoney(200);
    area->RemoveMoney(150.5f);
    EXPECT_FLOAT_EQ(area->moneyCount, 49.5f);
    EXPECT_EQ(InternalAppData::CurrentMoney(), 49);
    EXPECT_EQ(ui->coinsUI->text, "<b>49</b>");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "200"));
}

TEST_F(ChangingAreaTest, ABundleIsCreditedOnceAtTheTouchAndFliesToTheIcon)
{
    std::string error;
    const SceneTemplate* bundleTemplate = SceneTemplate::Load("templates/Money.json", error);
    ASSERT_TRUE(bundleTemplate) << error;
    SceneObject* bundle = bundleTemplate->Instantiate(Vec3{16, 0, 0}, Quat::Identity(), nullptr);
    bundle->GetComponent<Money>()->value = 12;
    Ref<SceneObject> bundleRef = bundle;
    SceneObject* icon = ui->coinPanel.Get();
    area->moneyDeployed = true; // as if other bundles of the sale still lay there

    WalkTo(15.4f);
    StepUntil([&] { return InternalAppData::CurrentMoney() != 0; }, 10);
    EXPECT_EQ(InternalAppData::CurrentMoney(), 12);
    EXPECT_FALSE(area->moneyDeployed);
    const size_t vibrations = vibrator->requests.size();
    EXPECT_GE(vibrations, 1u);

    // Walking on through it credits nothing more.
    WalkTo(17.0f);
    EXPECT_EQ(InternalAppData::CurrentMoney(), 12);
    ASSERT_TRUE(bundleRef); // still flying (0.5 s)
    StepUntil([&] { return !bundleRef; }, 60);
    EXPECT_FALSE(bundleRef);
    Step(5);
    EXPECT_GT(icon->GetTransform().LocalScale().x, 1.0f); // the icon pops when it arrives
    Step(60);
    EXPECT_TRUE(Near(icon->GetTransform().LocalScale(), Vec3::One()));
}

} // namespace
