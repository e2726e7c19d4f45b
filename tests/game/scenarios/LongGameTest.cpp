// A long game played at random on the fixture scene: a few simulated minutes
// of holds, releases and taps round the track, random purchases in the shop
// and a mine zone refilled whenever it runs empty. Every frame the crystal
// counter must equal the stack, every crystal must be in one place (the
// zone, the stack, the cart) or briefly on its way between them, and the
// balance must equal what the collected bundles credited less what the
// purchases cost. Nothing may be logged at error level.

#include "support/LoopFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/Money.h"
#include "game/flow/GameManager.h"
#include "game/mining/Gem.h"
#include "game/mining/Mineral.h"
#include "game/mining/Pickaxe.h"
#include "game/persistence/InternalAppData.h"

using namespace engine;

namespace {

constexpr int FRAMES = 5 * 60 * 60;       // five minutes at the stepped clock's 60 frames a second
constexpr int MOST_FRAMES_IN_TRANSIT = 150; // a swing and a flight, or a jump home, take well under this

class LongGameTest : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        Load();
        ruby = Resources::Load<Mineral>("Minerals/Ruby");
        emerald = Resources::Load<Mineral>("Minerals/Emerald");
        boulder = Resources::Load<Mineral>("Minerals/Boulder");
        std::string error;
        fragmentTemplate = SceneTemplate::Load("templates/Ruby.json", error);
        ASSERT_TRUE(ruby && emerald && boulder && fragmentTemplate) << error;
    }

    // A few crystals within reach of the zone's middle: mostly plain ones,
    // some that shrink in flight, some large, now and then a divisible one.
    void Refill()
    {
        std::uniform_int_distribution<int> count(3, 6);
        std::uniform_real_distribution<float> x(3.2f, 4.8f), z(-1.3f, 1.3f);
        std::uniform_int_distribution<int> kind(0, 19);
        for (int n = count(rng); n > 0; --n) {
            const int k = kind(rng);
            Mineral* m = k < 11 ? ruby : k < 15 ? emerald : boulder;
            SceneObject* o = world.CreateObject("Crystal " + std::to_string(laid++));
            o->GetTransform().SetPosition({x(rng), 0, z(rng)});
            Gem* g = o->AddComponent<Gem>();
            g->mineral = m;
            g->tweenTime = 0.3f;
            g->jumpPower = 1.0f;
            if (k == 19) {
                g->mineral = ruby;
                g->difragmentable = true;
                g->fragmentCount = 2;
                g->fragment.asset = fragmentTemplate;
                for (int i = 0; i < 2; ++i) {
                    SceneObject* piece = world.CreateObject("Piece");
                    piece->GetTransform().SetParent(&o->GetTransform(), false);
                    g->visualParts.push_back(piece);
                }
            }
            zone->gems.push_back(g);
        }
    }

    static bool Under(const Transform& t, const SceneObject* ancestor)
    {
        for (const Transform* p = t.Parent(); p; p = p->Parent())
            if (&p->GetObject() == ancestor)
                return true;
        return false;
    }

    // One random shop purchase while the panel is open; the price it must
    // cost comes from the pickaxe tables, not from the shop.
    void MaybeBuy()
    {
        const Pickaxe* kind = shop->pickaxes[static_cast<size_t>(shop->currentPickId)];
        const float before = area->moneyCount;
        float price = 0.0f;
        bool affordable = false;
        switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0: {
            const int level = kind->GetTopIndex();
            if (level < kind->topMaxLevel) {
                price = kind->topUpgradePrice[static_cast<size_t>(level)];
                affordable = before >= price;
            }
            shop->UpdateRadius(false);
            break;
        }
        case 1: {
            const int level = kind->GetBotIndex();
            if (level < kind->botMaxLevel) {
                price = kind->botUpgradePrice[static_cast<size_t>(level)];
                affordable = before >= price;
            }
            shop->UpdateRange(false);
            break;
        }
        default:
            if (shop->currentPickId + 1 < static_cast<int>(shop->pickaxes.size())) {
                price = static_cast<float>(shop->pickaxes[static_cast<size_t>(shop->currentPickId + 1)]->price);
                affordable = before >= price;
            }
            shop->UpgradePickaxe();
            break;
        }
        const float cost = before - area->moneyCount;
        ASSERT_FLOAT_EQ(cost, affordable ? price : 0.0f);
        spent += cost;
        purchases += affordable ? 1 : 0;
    }

    // The invariants of one frame.
    void Check(int frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        std::vector<Gem*> gems;
        world.FindComponents(gems, true);
        const SceneObject* stackPoint = stack->stackingPoint.Get();
        const SceneObject* cart = area->gemParent.Get();

        std::map<const Gem*, int> listed;
        for (const Ref<Gem>& g : zone->gems)
            if (g)
                ++listed[g.Get()];
        std::map<const Gem*, int> stacked;
        for (const Ref<Gem>& g : stack->gemList) {
            ASSERT_TRUE(g) << "a destroyed crystal on the stack";
            ++stacked[g.Get()];
        }

        int onTheStack = 0;
        for (Gem* g : gems) {
            // A fragment kept switched off for its crystal's next mining lies
            // nowhere.
            if (g->isFragment && !g->GetObject().ActiveSelf()) {
                inTransit[g->InstanceId()] = 0;
                continue;
            }
            const Transform& t = g->GetTransform();
            const int inZone = listed.count(g) ? listed[g] : 0;
            const bool onStack = Under(t, stackPoint);
            const bool inCart = Under(t, cart);
            ASSERT_LE(inZone, 1) << g->Name() << " is listed in the zone twice";
            ASSERT_LE(inZone + (onStack ? 1 : 0) + (inCart ? 1 : 0), 1) << g->Name() << " is in two places";
            if (stacked.count(g)) {
                ASSERT_TRUE(onStack) << g->Name() << " is listed on the stack but is not on it";
                ASSERT_EQ(stacked[g], g->mineral && g->mineral->isLarge ? 2 : 1) << g->Name();
            }
            onTheStack += onStack ? 1 : 0;
            int& away = inTransit[g->InstanceId()];
            away = inZone || onStack || inCart ? 0 : away + 1;
            ASSERT_LT(away, MOST_FRAMES_IN_TRANSIT) << g->Name() << " is lost: in no place for too long";
        }
        // Two crystals resting on the stack never share a slot, and an empty
        // stack has all its slots back.
        std::vector<Vec3> resting;
        const Transform& point = stackPoint->GetTransform();
        bool anyFlying = false;
        for (const auto& [g, entries] : stacked) {
            if (Tweens::IsTweening(const_cast<Gem*>(g)->GetTransform())) {
                anyFlying = true;
                continue; // landing, or jumping into the cart
            }
            const Vec3 at = point.InverseTransformPoint(g->GetTransform().Position());
            for (const Vec3& other : resting)
                ASSERT_GT((at - other).Length(), 0.05f) << g->Name() << " landed inside another crystal";
            resting.push_back(at);
        }
        // At rest (nothing flying to or from the stack) every slot taken
        // holds one entry: a skipped slot is paid back by the filler's.
        if (!anyFlying && onTheStack == static_cast<int>(stacked.size())) {
            int slots = stack->stackCount;
            for (int row : stack->rowSlots)
                slots += row;
            ASSERT_EQ(slots, static_cast<int>(stack->gemList.size())) << "slots and entries disagree";
            ASSERT_EQ(static_cast<size_t>(stack->zCount), stack->rowSlots.size());
        }

        const std::string& counter = ui->crystalUI->text;
        ASSERT_EQ(counter.empty() ? 0 : std::stoi(counter), onTheStack) << "the counter and the stack disagree";

        // Money: what the collected bundles credited, less what was bought.
        // A bundle's collider goes off at its collection; a bundle used
        // again for a later sale has it on again until then.
        for (Money* m : FindAll<Money>(true)) {
            const BoxCollider* c = m->GetComponent<BoxCollider>();
            if (!c)
                continue;
            bool& wasOn = bundleOn.try_emplace(m->InstanceId(), true).first->second;
            if (wasOn && !c->Enabled()) {
                credited += m->value;
                ++collected;
            }
            wasOn = c->Enabled();
        }
        ASSERT_GE(InternalAppData::CurrentMoney(), 0);
        ASSERT_GE(area->moneyCount, 0.0f);
        ASSERT_FLOAT_EQ(area->moneyCount, static_cast<float>(credited) - spent);
        ASSERT_EQ(InternalAppData::CurrentMoney(), static_cast<int>(static_cast<float>(credited) - spent));
    }

    std::mt19937 rng{20261224};
    Mineral* ruby = nullptr;
    Mineral* emerald = nullptr;
    Mineral* boulder = nullptr;
    const SceneTemplate* fragmentTemplate = nullptr;
    int laid = 0;
    std::map<uint64_t, int> inTransit;
    std::map<uint64_t, bool> bundleOn; // each bundle's collider as last seen
    int collected = 0;
    int credited = 0;
    float spent = 0.0f;
    int purchases = 0;
};

TEST_F(LongGameTest, RandomHoldsReleasesAndTapsKeepTheStackTheMoneyAndTheCrystalsStraight)
{
    enum class Plan { Hold, Stand, Tap };
    std::uniform_int_distribution<int> choose(0, 9);
    std::uniform_int_distribution<int> holdFrames(5, 150), standFrames(1, 90), tapFrames(1, 3);
    std::uniform_int_distribution<int> zoneStandFrames(60, 240);
    std::bernoulli_distribution buyNow(1.0 / 40.0);
    std::bernoulli_distribution stopInZone(1.0 / 12.0);
    std::bernoulli_distribution tapWhileStanding(1.0 / 25.0);
    Plan plan = Plan::Stand;
    int left = 0;
    int refills = 0, taps = 0;
    size_t sales = 0;

    for (int frame = 0; frame < FRAMES; ++frame) {
        if (left <= 0) {
            const int c = choose(rng);
            plan = c < 4 ? Plan::Hold : c < 7 ? Plan::Stand : Plan::Tap;
            left = plan == Plan::Hold ? holdFrames(rng) : plan == Plan::Stand ? standFrames(rng) : tapFrames(rng);
            if (plan == Plan::Stand)
                button->OnPointerUp();
            else
                button->OnPointerDown();
            taps += plan == Plan::Tap ? 1 : 0;
        }
        if (plan == Plan::Tap && left == 1)
            button->OnPointerUp();
        --left;
        // Standing, the player taps the button now and then.
        if (plan == Plan::Stand && left > 3 && tapWhileStanding(rng)) {
            plan = Plan::Tap;
            left = tapFrames(rng);
            button->OnPointerDown();
            ++taps;
        }
        // A player walking through a zone often stops in it.
        const float x = MinerX();
        const bool inAZone = std::abs(x - 4.0f) < 1.5f || std::abs(x - 12.0f) < 1.5f || std::abs(x - 22.0f) < 1.5f;
        if (plan == Plan::Hold && inAZone && stopInZone(rng)) {
            plan = Plan::Stand;
            left = zoneStandFrames(rng);
            button->OnPointerUp();
        }

        if (zone->gems.empty() && !miner->isMining) {
            Refill();
            ++refills;
        }
        if (!miner->isMoving && ui->upgradePanel->ActiveSelf() && buyNow(rng))
            MaybeBuy();
        Step();
        Check(frame);
        if (HasFatalFailure())
            return;
        sales = std::max(sales, static_cast<size_t>(collected));
    }

    // The game was really played: crystals mined and sold, bundles collected.
    EXPECT_GT(refills, 3);
    EXPECT_GT(taps, 50);
    EXPECT_GT(credited, 0);
    EXPECT_GT(sales, 5u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_GT(purchases, 0);
    // Nothing piles up over the game: tweens, and the registry's subscriptions
    // (every crystal and bundle ever made subscribed).
    EXPECT_LT(Tweens::System().ActiveCount(), 20);
    std::vector<Korvo::DependencyBehaviour*> consumers;
    world.FindComponents(consumers, true);
    EXPECT_LE(Korvo::DependencyManager::ListenerCount(PlayerController::StaticType()), 2 * consumers.size() + 17);
    EXPECT_LE(Korvo::DependencyManager::ListenerCount(GameManager::StaticType()), 2 * consumers.size() + 17);
}

} // namespace
