// Unloading the stack into the cart, the sale, the money bundles and the
// balance, in the fixture scene.

#include "support/LoopFixture.h"

#include <algorithm>
#include <string>

#include "engine/anim/TrackFollower.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/tween/Tweens.h"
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

// The bundles of a sale come from the area's pool, built with the scene, and
// go back to it when their flight to the counter ends. A bundle used again
// starts as a new copy of the template would: switched on where the sale
// puts it, its collider on and its value the new sale's, so that a miner
// standing where it appears touches it again and is credited again.
TEST_F(ChangingAreaTest, CollectedBundlesGoBackToThePoolAndComeOutAsNewOnes)
{
    const std::vector<Money*> pool = FindAll<Money>(true);
    ASSERT_GE(pool.size(), 10u) << "the pool is built with the scene, room for the largest sale";
    EXPECT_TRUE(FindAll<Money>().empty()) << "the pool's bundles wait switched off";
    // Each sale's bundles appear on the miner, who stands in the area all along.
    SceneObject* onMiner = Make("On the miner");
    onMiner->GetTransform().SetParent(&miner->GetTransform(), false);
    area->moneySpawnPos = onMiner;
    const auto standAgain = [&] { // a tap: the next unload starts when he stands again
        button->OnPointerDown();
        Step(2);
        button->OnPointerUp();
    };

    struct Sale {
        const char* what;
        std::vector<Mineral*> crystals;
        std::vector<int> values; // the bundles made, in order
    };
    const std::vector<Sale> sales = {
        {"three crystals", {ruby, ruby, emerald}, {20, 5, 5}},
        {"the same bundles again, other values", {emerald, ruby}, {5, 20}},
        {"twelve crystals share ten bundles", std::vector<Mineral*>(12, ruby), std::vector<int>(10, 6)},
        {"one crystal after the largest sale", {emerald}, {20}},
    };
    int expected = 0;
    for (size_t i = 0; i < sales.size(); ++i) {
        const Sale& sale = sales[i];
        SCOPED_TRACE(sale.what);
        for (Mineral* m : sale.crystals)
            Landed(m);
        stack->rowSlots.assign(sale.crystals.size() / 4, 4);
        stack->zCount = static_cast<float>(stack->rowSlots.size());
        stack->stackCount = static_cast<int>(sale.crystals.size() % 4);
        if (i == 0)
            WalkTo(12.0f);
        else
            standAgain();
        ASSERT_LT(MinerX(), 13.5f) << "the miner must stay in the area";
        const int madeBefore = area->bundlesMade;
        const int made = static_cast<int>(sale.values.size());
        StepUntil([&] { return area->bundlesMade == madeBefore + made; }, 900);
        ASSERT_EQ(area->bundlesMade, madeBefore + made);

        // Just out, before the next physics step: as new copies, at the miner.
        const std::vector<Money*> out = FindAll<Money>();
        ASSERT_EQ(out.size(), sale.values.size());
        SceneObject* fresh = area->money.asset->Instantiate(Vec3{100, 0, 100}, Quat::Identity(), nullptr);
        const Transform& f = fresh->GetTransform();
        for (size_t b = 0; b < out.size(); ++b) {
            SCOPED_TRACE("bundle " + std::to_string(b));
            Money* m = out[b];
            EXPECT_NE(std::find(pool.begin(), pool.end(), m), pool.end()) << "a bundle of the pool, not a new one";
            EXPECT_EQ(m->value, sale.values[b]);
            const BoxCollider* c = m->GetComponent<BoxCollider>();
            ASSERT_TRUE(c);
            EXPECT_TRUE(c->Enabled());
            Transform& t = m->GetTransform();
            EXPECT_EQ(t.Parent(), f.Parent());
            EXPECT_TRUE(Near(t.Position(), onMiner->GetTransform().Position()));
            EXPECT_EQ(t.Rotation(), f.Rotation());
            EXPECT_EQ(t.LocalScale(), f.LocalScale());
            EXPECT_FALSE(Tweens::IsTweening(t)) << "the last flight's tweens are gone";
        }
        Destroy(fresh);

        // Touched where they appear: each bundle credits once, in this step.
        for (int v : sale.values)
            expected += v;
        Step();
        EXPECT_EQ(InternalAppData::CurrentMoney(), expected);
        EXPECT_FALSE(area->moneyDeployed);
        for (const Money* m : out)
            EXPECT_FALSE(m->GetComponent<BoxCollider>()->Enabled());
        // Their flights end; they go back, switched off, and nothing more is credited.
        StepUntil([&] { return FindAll<Money>().empty(); }, 120);
        EXPECT_TRUE(FindAll<Money>().empty());
        EXPECT_EQ(InternalAppData::CurrentMoney(), expected);
        EXPECT_EQ(FindAll<Money>(true).size(), pool.size()) << "nothing built, nothing destroyed";
    }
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
