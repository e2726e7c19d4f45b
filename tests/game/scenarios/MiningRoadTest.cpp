// The mining road of one crystal in the fixture scene: the zone's choice, the
// swing, the flight to the stack, and the send-back when the miner walks.

#include "support/LoopFixture.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/TrackFollower.h"
#include "engine/ui/TextLabel.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneTemplate.h"
#include "game/economy/StackingPoint.h"
#include "game/mining/Activator.h"
#include "game/mining/Gem.h"
#include "game/mining/Mineral.h"
#include "game/mining/PlayerMovement.h"
#include "game/persistence/InternalAppData.h"

using namespace engine;

namespace {

class MiningTest : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        Load();
        // Only the crystals a test lays itself.
        for (const Ref<Gem>& g : zone->gems)
            DestroyImmediate(&g->GetObject());
        zone->gems.clear();
        animator = miner->GetObject().AddComponent<Animator>();
        animator->parameters = {{"Mine", AnimatorParameterType::Bool},
                                {"isMoving", AnimatorParameterType::Bool},
                                {"MiningSpeedMultiplier", AnimatorParameterType::Float}};
        miner->anim = animator;
        ruby = Resources::Load<Mineral>("Minerals/Ruby");
        emerald = Resources::Load<Mineral>("Minerals/Emerald");
        boulder = Resources::Load<Mineral>("Minerals/Boulder");
        ASSERT_TRUE(ruby && emerald && boulder) << "a mineral of the fixture's resources did not load";
    }

    Gem* Lay(const char* name, Mineral* mineral, Vec3 position)
    {
        SceneObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(position);
        Gem* g = o->AddComponent<Gem>();
        g->mineral = mineral;
        g->tweenTime = 0.3f;
        g->jumpPower = 1.0f;
        zone->gems.push_back(g);
        return g;
    }

    // A divisible crystal with two visible pieces.
    Gem* LayDivisible(Vec3 position, int fragments)
    {
        Gem* g = Lay("Geode", ruby, position);
        g->difragmentable = true;
        g->fragmentCount = fragments;
        std::string error;
        g->fragment.asset = SceneTemplate::Load("templates/Ruby.json", error);
        EXPECT_TRUE(g->fragment.asset) << error;
        for (int i = 0; i < 2; ++i) {
            SceneObject* piece = world.CreateObject("Piece " + std::to_string(i));
            piece->GetTransform().SetParent(&g->GetTransform(), false);
            g->visualParts.push_back(piece);
        }
        return g;
    }

    bool Listed(const Gem* g) const
    {
        return std::find(zone->gems.begin(), zone->gems.end(), Ref<Gem>(const_cast<Gem*>(g))) != zone->gems.end();
    }
    int Vibrations() const { return static_cast<int>(vibrator->requests.size()); }
    void Hold() { button->OnPointerDown(); }
    void Let() { button->OnPointerUp(); }

    Animator* animator = nullptr;
    Mineral* ruby = nullptr;
    Mineral* emerald = nullptr;
    Mineral* boulder = nullptr;
};

TEST_F(MiningTest, StandingThroughASwingMinesTheCrystal)
{
    Gem* g = Lay("Ruby", ruby, {4, 0, 1});
    WalkTo(4.0f);
    StepUntil([&] { return miner->isMining; }, 5);
    ASSERT_TRUE(miner->isMining);
    EXPECT_FALSE(Listed(g)); // off the zone's list once chosen
    Step(2);
    EXPECT_TRUE(animator->GetBool("Mine"));

    StepUntil([&] { return g->DragTween.IsActive(); }, 30);
    EXPECT_TRUE(g->DragTween.IsActive()); // flying at the end of the swing
    EXPECT_FALSE(animator->GetBool("Mine"));
    EXPECT_EQ(Vibrations(), 1);
    EXPECT_TRUE(miner->isMining); // until it lands

    StepUntil([&] { return !miner->isMining; }, 30);
    ASSERT_EQ(stack->gemList.size(), 1u);
    EXPECT_EQ(stack->gemList[0].Get(), g);
    // Landed on the left column, turned to the mineral's stack rotation with the yaw negated.
    EXPECT_NEAR(g->GetTransform().LocalEulerAngles().y, 330.0f, 1e-3f);
    EXPECT_EQ(&g->GetTransform().Parent()->GetObject(), stack->stackingPointSc->holders[0].Get());
}

TEST_F(MiningTest, WalkingMidSwingLeavesTheCrystalMinable)
{
    Gem* g = Lay("Ruby", ruby, {4, 0, 1});
    WalkTo(4.0f);
    StepUntil([&] { return miner->isMining; }, 5);
    Step(5);
    ASSERT_TRUE(animator->GetBool("Mine"));
    Hold();
    Step();
    EXPECT_FALSE(miner->isMining);
    EXPECT_FALSE(animator->GetBool("Mine"));
    EXPECT_TRUE(Listed(g));
    EXPECT_TRUE(Near(g->GetTransform().Position(), Vec3{4, 0, 1}));
    Step(30);
    EXPECT_EQ(Vibrations(), 0);
    EXPECT_FALSE(g->DragTween.IsActive());
    EXPECT_TRUE(stack->gemList.empty());
}

TEST_F(MiningTest, WalkingDuringTheFlightSendsTheCrystalHome)
{
    Gem* g = Lay("Emerald", emerald, {4, 0.5f, 1});
    WalkTo(4.0f);
    StepUntil([&] { return g->DragTween.IsActive(); }, 40);
    Step(3);
    ASSERT_EQ(stack->stackCount, 1); // its slot is reserved while it flies
    ASSERT_LT(g->GetTransform().LocalScale().x, 1.0f); // shrinking
    Hold();
    Step();
    EXPECT_FALSE(g->DragTween.IsActive());
    EXPECT_FALSE(miner->isMining);
    EXPECT_EQ(stack->stackCount, 0); // slot given back
    Step(40);                        // keep walking through the whole jump back
    Let();
    EXPECT_TRUE(Near(g->GetTransform().Position(), Vec3{4, 0.5f, 1}));
    EXPECT_TRUE(Near(g->GetTransform().LocalScale(), Vec3::One()));
    EXPECT_EQ(g->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(Listed(g));
    EXPECT_TRUE(stack->gemList.empty());
    // A cancel after it is home again does nothing.
    g->CancelPickUp();
    EXPECT_TRUE(Listed(g));
}

TEST_F(MiningTest, ReleasingTheButtonLetsTheZoneChooseAgain)
{
    Gem* g = Lay("Ruby", ruby, {4.8f, 0, 1});
    WalkTo(4.0f);
    StepUntil([&] { return miner->isMining; }, 5);
    Hold();
    Step(2);
    Let();
    ASSERT_TRUE(Listed(g));
    StepUntil([&] { return miner->isMining; }, 5);
    EXPECT_TRUE(miner->isMining);
    EXPECT_FALSE(Listed(g));
}

TEST_F(MiningTest, NothingIsChosenWithAFullStack)
{
    stack->gemLimit = 1;
    Lay("Ruby 1", ruby, {4, 0, 1});
    Gem* second = Lay("Ruby 2", ruby, {4, 0, -1});
    WalkTo(4.0f);
    StepUntil([&] { return stack->gemList.size() == 1 && !miner->isMining; });
    Step(60);
    EXPECT_EQ(stack->gemList.size(), 1u);
    EXPECT_TRUE(Listed(second));
    EXPECT_FALSE(miner->isMining);
}

TEST_F(MiningTest, PickaxeDependenceStopsAtTheClosestReachableCrystal)
{
    zone->pickaxeDependence = true;
    Gem* big = Lay("Boulder", boulder, {4, 0, 0.5f}); // needs Gold, the miner holds Stone
    Gem* small = Lay("Ruby", ruby, {4, 0, 1.2f});     // farther, minable with Stone
    WalkTo(4.0f);
    Step(30);
    EXPECT_FALSE(miner->isMining);
    EXPECT_TRUE(Listed(small));
    // The boulder moves out of reach: the ruby is now the closest reachable crystal.
    big->GetTransform().SetPosition({4, 0, 5});
    StepUntil([&] { return miner->isMining; }, 5);
    EXPECT_TRUE(miner->isMining);
    EXPECT_FALSE(Listed(small));
    EXPECT_TRUE(Listed(big));
}

TEST_F(MiningTest, LargeCrystalTakesTwoEntriesAndGivesBackTwoSlots)
{
    Gem* big = Lay("Boulder", boulder, {4, 0, 1});
    WalkTo(4.0f);
    StepUntil([&] { return big->DragTween.IsActive(); }, 40);
    EXPECT_EQ(stack->stackCount, 2);
    Hold();
    Step();
    EXPECT_EQ(stack->stackCount, 0);
    Let();
    Step(40);
    ASSERT_TRUE(Listed(big) || miner->isMining) << "the large crystal sent home is neither in the zone nor being mined";
    StepUntil([&] { return stack->gemList.size() == 2 && !miner->isMining; });
    EXPECT_EQ(stack->gemList.size(), 2u);
    EXPECT_EQ(stack->gemList[0].Get(), big);
    EXPECT_EQ(stack->gemList[1].Get(), big);
}

// Levels rise by the crystals' stack heights alone, both crystals of a level
// share one height, and the hole a large crystal leaves is filled beside the
// crystal under it, at that crystal's height.
TEST_F(MiningTest, TheHoleBesideALargeCrystalIsFilledInPlace)
{
    stack->maxPerRaw = 10; // one row
    stack->gemLimit = 10;
    Gem* first = Lay("Ruby 1", ruby, {4, 0, 0.3f});
    Gem* big = Lay("Boulder", boulder, {4, 0, 0.6f});
    Gem* filler = Lay("Ruby 2", ruby, {4, 0, 0.9f});
    Gem* top = Lay("Ruby 3", ruby, {4, 0, 1.2f});
    Gem* beside = Lay("Ruby 4", ruby, {4, 0, 1.4f});
    WalkTo(4.0f);
    StepUntil([&] { return stack->gemList.size() == 6 && !miner->isMining; });
    ASSERT_EQ(stack->gemList.size(), 6u);
    // Inserted after the first crystal when it was placed, not appended again on landing.
    EXPECT_EQ(stack->gemList[0].Get(), first);
    EXPECT_EQ(stack->gemList[1].Get(), filler);
    EXPECT_EQ(stack->gemList[2].Get(), big);
    EXPECT_EQ(stack->gemList[3].Get(), big);
    EXPECT_EQ(stack->gemList[4].Get(), top);
    EXPECT_EQ(stack->gemList[5].Get(), beside);
    EXPECT_EQ(stack->stackCount, 6);

    // Heights and sides in the stack point's frame (the miner turns while he mines).
    const Transform& point = stack->stackingPoint->GetTransform();
    const auto at = [&](const Gem* g) { return point.InverseTransformPoint(g->GetTransform().Position()); };
    const float ruby = 0.2f, large = 0.4f;
    EXPECT_NEAR(at(first).y, 0.0f, 1e-3f) << "level 0 stands at the stack point";
    EXPECT_NEAR(at(big).y, ruby + large, 1e-3f);
    EXPECT_NEAR(at(filler).y, at(first).y, 1e-3f) << "the filler shares its neighbour's height";
    EXPECT_NEAR(at(top).y, ruby + large + large + ruby, 1e-3f);
    EXPECT_NEAR(at(beside).y, at(top).y, 1e-3f) << "both sides of a level share one height";
    EXPECT_NEAR(at(first).x, -stack->offsetX, 1e-3f);
    EXPECT_NEAR(at(filler).x, stack->offsetX, 1e-3f);
    EXPECT_NEAR(at(big).x, 0.0f, 1e-3f);
    EXPECT_NEAR(at(filler).z, at(first).z, 1e-3f);
    // The large crystal hangs on its own level's holder; the filler stays on the stack point.
    EXPECT_EQ(&big->GetTransform().Parent()->GetObject(), stack->stackingPointSc->holders[1].Get());
    EXPECT_EQ(&filler->GetTransform().Parent()->GetObject(), stack->stackingPoint.Get());
    EXPECT_EQ(ui->crystalUI->text, "5");
}

// The crystal counter equals the crystals on the stack or flying to it, a
// large one counted once, at every frame: through a hole filler's flight and
// landing, and through a cancelled flight.
TEST_F(MiningTest, TheCounterFollowsTheStackThroughAFillerAndACancel)
{
    stack->maxPerRaw = 10;
    stack->gemLimit = 10;
    Lay("Ruby 1", ruby, {4, 0, 0.3f});
    Lay("Boulder", boulder, {4, 0, 0.6f});
    Gem* filler = Lay("Ruby 2", ruby, {4, 0, 0.9f});
    // Crystals under the stack point: on the stack or flying to it.
    const auto onTheStack = [&] {
        std::vector<Gem*> all;
        world.FindComponents(all);
        int n = 0;
        for (const Gem* g : all)
            for (const Transform* t = g->GetTransform().Parent(); t; t = t->Parent())
                if (&t->GetObject() == stack->stackingPoint.Get()) {
                    ++n;
                    break;
                }
        return n;
    };
    const auto shown = [&] { return ui->crystalUI->text.empty() ? 0 : std::stoi(ui->crystalUI->text); };
    WalkTo(4.0f);
    for (int frame = 0; frame < 400 && !(stack->gemList.size() == 4 && !miner->isMining); ++frame) {
        Step();
        ASSERT_EQ(shown(), onTheStack()) << "frame " << frame;
    }
    ASSERT_EQ(stack->gemList.size(), 4u);
    EXPECT_EQ(shown(), 3);
    EXPECT_FALSE(filler->DragTween.IsActive());

    // One more, sent home mid-flight: the counter drops back at once.
    Gem* last = Lay("Ruby 3", ruby, {4, 0, 1.2f});
    StepUntil([&] { return last->DragTween.IsActive(); }, 60);
    ASSERT_TRUE(last->DragTween.IsActive());
    EXPECT_EQ(shown(), 4);
    Hold();
    Step();
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(shown(), onTheStack());
    Let();
}

// A hole filler sent home mid-flight goes back to the zone like any other
// crystal, and the stack is as it was before its pickup.
TEST_F(MiningTest, ACancelledHoleFillerGoesHomeAndLeavesTheStackAsItWas)
{
    stack->maxPerRaw = 10;
    stack->gemLimit = 10;
    Gem* first = Lay("Ruby 1", ruby, {4, 0, 0.3f});
    Gem* big = Lay("Boulder", boulder, {4, 0, 0.6f});
    Gem* filler = Lay("Ruby 2", ruby, {4, 0, 0.9f});
    WalkTo(4.0f);
    StepUntil([&] { return stack->gemList.size() == 3 && !miner->isMining; });
    ASSERT_EQ(stack->gemList.size(), 3u);
    const int countBefore = stack->stackCount;
    StepUntil([&] { return filler->DragTween.IsActive(); }, 60);
    ASSERT_TRUE(filler->DragTween.IsActive());
    ASSERT_EQ(stack->gemList.size(), 4u) << "a filler is listed from its placement on";
    Step(3);
    Hold();
    Step();
    EXPECT_FALSE(filler->DragTween.IsActive());
    EXPECT_EQ(stack->gemList.size(), 3u);
    EXPECT_EQ(stack->gemList[0].Get(), first);
    EXPECT_EQ(stack->gemList[1].Get(), big);
    EXPECT_EQ(stack->gemList[2].Get(), big);
    EXPECT_EQ(stack->stackCount, countBefore);
    EXPECT_EQ(ui->crystalUI->text, "2");
    Step(40); // keep walking through the jump back
    Let();
    EXPECT_TRUE(Near(filler->GetTransform().Position(), Vec3{4, 0, 0.9f}));
    EXPECT_TRUE(Listed(filler));
    EXPECT_FALSE(stack->CheckIfStacked(filler));
}

// A mining that cannot go on (no stack, a divisible crystal without a usable
// fragment template) warns and frees the miner: the zone chooses again.
TEST_F(MiningTest, AMiningThatCannotGoOnFreesTheMiner)
{
    struct Case {
        const char* name;
        std::function<Gem*()> lay;
        const char* warning;
    };
    const Case cases[] = {
        {"no stack",
         [&] {
             Korvo::DependencyManager::ClearDependency(stack);
             return Lay("Ruby", ruby, {4, 0, 0.5f});
         },
         "there is no stack to take the mined crystal"},
        {"no fragment template",
         [&] {
             Gem* g = LayDivisible({4, 0, 0.5f}, 2);
             g->fragment.asset = nullptr;
             return g;
         },
         "a divisible crystal has no fragment template"},
        {"a template without a Gem",
         [&] {
             Gem* g = LayDivisible({4, 0, 0.5f}, 2);
             std::string error;
             g->fragment.asset = SceneTemplate::Load("templates/Burst.json", error);
             return g;
         },
         "the fragment template carries no Gem"},
    };
    WalkTo(4.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gem* g = c.lay();
        Gem* next = Lay("Next", ruby, {4, 0, 1.2f});
        StepUntil([&] { return log.Contains(LogLevel::Warning, c.warning); }, 60);
        ASSERT_TRUE(log.Contains(LogLevel::Warning, c.warning));
        StepUntil([&] { return !Listed(next); }, 30);
        EXPECT_FALSE(Listed(next)) << "the miner is free: the zone chose the next crystal";
        StepUntil([&] { return !miner->isMining; }, 60);
        Korvo::DependencyManager::SetDependency(stack);
        (void)g;
        log.Clear();
    }
}

TEST_F(MiningTest, DivisibleCrystalYieldsItsFragmentsBackToBack)
{
    Gem* geode = LayDivisible({4, 0, 1}, 2);
    SceneObject* geodeObject = &geode->GetObject();
    Ref<Gem> geodeRef = geode;
    WalkTo(4.0f);
    StepUntil([&] { return stack->gemList.size() == 2 && !miner->isMining; });
    ASSERT_EQ(stack->gemList.size(), 2u);
    for (const Ref<Gem>& f : stack->gemList)
        EXPECT_TRUE(f->isFragment) << "the divisible crystal itself went on the stack instead of a fragment";
    Step();
    EXPECT_FALSE(geodeRef); // its Gem is gone once the last fragment landed
    EXPECT_FALSE(geodeObject->GetTransform().Child(0).GetObject().ActiveSelf());
    EXPECT_FALSE(geodeObject->GetTransform().Child(1).GetObject().ActiveSelf());
    Step(30);
    EXPECT_FALSE(miner->isMining);
}

TEST_F(MiningTest, WalkingWhileAFragmentFliesSendsItBackToItsCrystal)
{
    Gem* geode = LayDivisible({4, 0, 1}, 2);
    WalkTo(4.0f);
    StepUntil([&] { return geode->currentFragment && geode->currentFragment->DragTween.IsActive(); }, 40);
    Ref<Gem> fragment = geode->currentFragment;
    ASSERT_TRUE(fragment);
    EXPECT_FALSE(geode->visualParts[1]->ActiveSelf()); // one piece hidden per mining
    Step(2);
    Hold();
    Step();
    EXPECT_FALSE(miner->isMining);
    Step(40);
    Let();
    ASSERT_TRUE(fragment); // kept, switched off, for the next mining
    EXPECT_FALSE(fragment->GetObject().ActiveSelf());
    EXPECT_EQ(fragment->GetTransform().Parent(), nullptr);
    EXPECT_EQ(geode->KeptFragments(), 2);
    EXPECT_TRUE(geode->visualParts[0]->ActiveSelf());
    EXPECT_TRUE(geode->visualParts[1]->ActiveSelf()); // the hidden piece is back
    EXPECT_TRUE(Listed(geode));
    EXPECT_EQ(geode->fragmentCount, 2);
    EXPECT_TRUE(geode->fragments.empty());
    EXPECT_TRUE(stack->gemList.empty());
    EXPECT_EQ(stack->stackCount, 0);
}

// A divisible crystal keeps its fragments: one sold, or sent back and landed
// home, is switched off and comes out again at the next mining, where it must
// fly and land as a new one does.
struct ReuseCase {
    const char* name;
    bool sold;    // else sent back home mid-flight
    bool shrinks; // the mineral shrinks its crystals while they fly
};

class FragmentReuseTest : public MiningTest, public testing::WithParamInterface<ReuseCase> {};

TEST_P(FragmentReuseTest, AFragmentDoneWithIsReusedAndLandsAsANewOne)
{
    struct Landing {
        const Transform* parent = nullptr;
        Vec3 localPosition, localScale, restScale;
        Quat localRotation;
    };
    auto landingOf = [](const Gem& g) {
        const Transform& t = g.GetTransform();
        return Landing{t.Parent(), t.LocalPosition(), t.LocalScale(), g.restScale, t.LocalRotation()};
    };
    const ReuseCase& c = GetParam();
    struct Restore {
        Mineral* mineral;
        bool was;
        ~Restore() { mineral->needScale = was; }
    } restore{ruby, ruby->needScale};
    ruby->needScale = c.shrinks;
    {
        TrackFollower* follower = Find<PlayerMovement>()->splineFollower.Get();
        ASSERT_NE(follower, nullptr);
        const float startDistance = follower->Distance();
        const Vec3 start = miner->GetTransform().Position();
        Gem* geode = LayDivisible({start.x + 4, 0, 1}, 3);
        Step(); // its first frame builds its fragments
        ASSERT_EQ(geode->KeptFragments(), 3);
        WalkTo(start.x + 4);
        Ref<Gem> first;
        Landing fresh;
        bool haveFresh = false;
        if (c.sold) {
            StepUntil([&] { return stack->gemList.size() == 1; }, 120);
            ASSERT_EQ(stack->gemList.size(), 1u);
            first = stack->gemList[0];
            fresh = landingOf(*first);
            haveFresh = true;
            // Off to the cart before the next piece flies.
            WalkTo(start.x + 12);
            StepUntil([&] { return area->moneyDeployed; }, 1200);
            ASSERT_TRUE(area->moneyDeployed);
            EXPECT_TRUE(stack->gemList.empty());
            EXPECT_EQ(area->gemParent->GetTransform().ChildCount(), 0);
            EXPECT_FALSE(area->curGem) << "a sold fragment is still the cart's last crystal";
        } else {
            StepUntil([&] { return geode->currentFragment && geode->currentFragment->DragTween.IsActive(); }, 120);
            first = geode->currentFragment;
            ASSERT_TRUE(first);
            Step(2);
            Hold();
            Step(40);
            Let();
        }
        ASSERT_TRUE(first) << "the fragment was destroyed instead of kept";
        EXPECT_FALSE(first->GetObject().ActiveSelf());
        EXPECT_EQ(first->GetTransform().Parent(), nullptr);
        const int left = geode->fragmentCount;

        // Back to the crystal: the next mining takes the kept fragment.
        follower->SetDistance(startDistance);
        miner->GetTransform().SetPosition(follower->TrackPoint(startDistance));
        Step();
        WalkTo(start.x + 4);
        const size_t before = stack->gemList.size();
        const int frames = StepUntil(
            [&] { return stack->gemList.size() > before && !stack->gemList.back()->DragTween.IsActive(); }, 120);
        SCOPED_TRACE("frames " + std::to_string(frames) + ", miner at " + std::to_string(MinerX()));
        ASSERT_EQ(geode->currentFragment.Get(), first.Get()) << "a new fragment was made while one was idle";
        ASSERT_TRUE(first->GetObject().ActiveSelf());
        ASSERT_TRUE(stack->HasLanded(first.Get()));
        EXPECT_EQ(stack->gemList.size(), before + 1);
        EXPECT_EQ(std::count(stack->gemList.begin(), stack->gemList.end(), first), 1);
        EXPECT_EQ(geode->fragmentCount, left - 1);
        EXPECT_EQ(geode->KeptFragments(), 3);
        const Landing again = landingOf(*first);
        EXPECT_EQ(again.restScale, Vec3::One());
        const Transform* up = again.parent;
        while (up && up != &stack->stackingPoint->GetTransform())
            up = up->Parent();
        EXPECT_NE(up, nullptr) << "not on the stack";
        if (haveFresh) {
            EXPECT_EQ(again.parent, fresh.parent);
            EXPECT_EQ(again.localPosition, fresh.localPosition);
            EXPECT_EQ(again.localScale, fresh.localScale);
            EXPECT_EQ(again.localRotation, fresh.localRotation);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FirstTrip, FragmentReuseTest,
                         testing::Values(ReuseCase{"Sold", true, false}, ReuseCase{"SoldShrinking", true, true},
                                         ReuseCase{"CancelledAndLandedHome", false, false},
                                         ReuseCase{"CancelledShrinkingAndLandedHome", false, true}),
                         [](const testing::TestParamInfo<ReuseCase>& info) { return std::string(info.param.name); });

TEST_F(MiningTest, MoneyTaggedColliderWithoutMoneyIsSkippedWithAWarning)
{
    SceneObject* fake = world.CreateObject("Fake bundle");
    fake->SetTag("Money");
    fake->GetTransform().SetPosition(miner->GetTransform().Position());
    fake->AddComponent<BoxCollider>()->isTrigger = true;
    Step(3);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "SceneObject \"Fake bundle\": is tagged Money but carries no Money component"));
    EXPECT_EQ(InternalAppData::CurrentMoney(), 0);
}

TEST_F(MiningTest, PressAndReleaseInOneFrameLeavesTheMinerStanding)
{
    const Vec3 before = miner->GetTransform().Position();
    button->OnPointerDown();
    button->OnPointerUp();
    Step(3);
    EXPECT_FALSE(miner->isMoving);
    EXPECT_FALSE(animator->GetBool("isMoving"));
    EXPECT_TRUE(Near(miner->GetTransform().Position(), before));
}

TEST_F(MiningTest, StraightRowsTakeOneRowEachEvenWhenNothingIsLaid)
{
    Mineral none;
    none.minCount = 0;
    none.maxCount = 0;
    SceneObject* spawn = world.CreateObject("Spawn");
    spawn->GetTransform().SetPosition({10, 0, 5});
    zone->spawnPos = spawn;
    zone->minerals = {ruby, &none, ruby};
    zone->SpawnGems();
    EXPECT_EQ(zone->rawCount, 3);
    ASSERT_GE(zone->gems.size(), 4u);
    ASSERT_LE(zone->gems.size(), 6u);
    int first = 0;
    int third = 0;
    for (const Ref<Gem>& g : zone->gems) {
        SCOPED_TRACE(g->GetObject().Name());
        const Vec3 p = g->GetTransform().Position();
        EXPECT_EQ(g->GetTransform().Parent(), &spawn->GetTransform());
        EXPECT_FLOAT_EQ(p.y, 0.5f); // offsetY
        if (Mineral* m = g->mineral; m == ruby && Near(Vec3{p.x, 0, 0}, Vec3{10, 0, 0})) {
            EXPECT_NEAR(p.z, 5.0f - static_cast<float>(first), 1e-4f); // offsetZ apart along -Z
            ++first;
        } else {
            EXPECT_NEAR(p.x, 10.0f - 2 * 1.5f, 1e-4f); // row 2: the empty row kept its index
            EXPECT_NEAR(p.z, 5.0f - static_cast<float>(third), 1e-4f);
            ++third;
        }
    }
    EXPECT_GE(first, 2);
    EXPECT_GE(third, 2);
}

TEST_F(MiningTest, RandomRowsNeverRaiseTwoCrystalsInARow)
{
    // The fixture's ruby, laid at random for this test only.
    struct Restore {
        Mineral* m;
        ~Restore() { m->chaoticGeneration = false; m->minCount = 2; m->maxCount = 3; }
    } restore{ruby};
    ruby->chaoticGeneration = true;
    ruby->minCount = 8;
    ruby->maxCount = 8;
    SceneObject* spawn = world.CreateObject("Spawn");
    zone->spawnPos = spawn;
    zone->minerals = {ruby};
    zone->SpawnGems();
    int raised = 0;
    bool previousRaised = false;
    for (size_t i = 1; i < zone->gems.size(); ++i) {
        const Vec3 prev = zone->gems[i - 1]->GetTransform().Position();
        const Vec3 p = zone->gems[i]->GetTransform().Position();
        const bool isRaised = p.y > 0.25f;
        if (isRaised) {
            EXPECT_FALSE(previousRaised) << i;
            EXPECT_NEAR(p.z, prev.z - 0.5f, 1e-4f); // half a step behind, offsetY higher
            EXPECT_FLOAT_EQ(p.y, 0.5f);
            ++raised;
        } else {
            EXPECT_NEAR(p.z, prev.z - (previousRaised ? 0.5f : 1.0f), 1e-4f);
        }
        previousRaised = isRaised;
    }
    EXPECT_EQ(zone->gems.size(), 8u + static_cast<size_t>(raised)); // each raised crystal adds one
    EXPECT_GT(raised, 0);
}

TEST_F(MiningTest, ALandedCrystalSwapsItsEffectsAndThePulseEndsAtItsOwnScale)
{
    Gem* g = Lay("Ruby", ruby, {4, 0, 1});
    SceneObject* idle = world.CreateObject("Idle");
    SceneObject* glitter = world.CreateObject("Glitter");
    glitter->SetActive(false);
    ParticleSystem* sparkle = glitter->AddComponent<ParticleSystem>();
    g->oldParticles = {idle};
    g->newParticles = {glitter};
    std::string error;
    zone->particle.asset = SceneTemplate::Load("templates/Burst.json", error);
    ASSERT_TRUE(zone->particle.asset) << error;
    g->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    miner->miningTime = 1.0f; // a slow swing: the pulse plays while the crystal still lies there

    WalkTo(4.0f);
    StepUntil([&] { return miner->isMining; }, 5);
    Step(30); // 0.5 s into the choice: grown
    EXPECT_GT(g->GetTransform().LocalScale().x, 0.5f);
    StepUntil([&] { return stack->gemList.size() == 1 && !miner->isMining; });
    EXPECT_FALSE(idle->ActiveSelf());
    EXPECT_TRUE(glitter->ActiveSelf());
    EXPECT_GE(sparkle->rateOverTime, 1.0f);
    EXPECT_LE(sparkle->rateOverTime, 5.0f);
    EXPECT_EQ(sparkle->rateOverTime, static_cast<float>(static_cast<int>(sparkle->rateOverTime)));
    EXPECT_GE(sparkle->simulationSpeed, 0.1f);
    EXPECT_LE(sparkle->simulationSpeed, 0.6f);
    Step(60);
    EXPECT_TRUE(Near(g->GetTransform().LocalScale(), Vec3{0.5f, 0.5f, 0.5f})); // its own scale
    // The burst shown over the crystal was cut short a tenth of a second in
    // (its particles would live five seconds); its copy stays for the next.
    SceneObject* burst = nullptr;
    for (const auto& o : world.Objects())
        if (o->Name() == "Burst")
            burst = o.get();
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(burst->GetComponent<ParticleSystem>(), nullptr);
    EXPECT_FALSE(burst->GetComponent<ParticleSystem>()->IsAlive());
}

// With short swings and flights the zone's pulse overlaps the flight, or
// would start after the landing: a landed crystal is at its normal scale all
// the same (a shrinking mineral's flight scale, 0.7).
TEST_F(MiningTest, ShortSwingsLeaveNoPulseOnTheStack)
{
    struct Case {
        const char* name;
        float miningTime;
        float tweenTime;
        bool shrinks;
    };
    WalkTo(4.0f);
    const Case cases[] = {
        {"pulse under way at the landing", 0.25f, 0.1f, false},
        {"pulse due after the landing", 0.05f, 0.05f, false},
        {"shrinking, pulse under way", 0.25f, 0.1f, true},
        {"shrinking, pulse due after", 0.05f, 0.05f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        miner->miningTime = c.miningTime;
        Gem* g = Lay("Crystal", c.shrinks ? emerald : ruby, {miner->GetTransform().Position().x, 0, 1});
        g->tweenTime = c.tweenTime;
        const size_t before = stack->gemList.size();
        StepUntil([&] { return stack->gemList.size() == before + 1 && !miner->isMining; });
        ASSERT_EQ(stack->gemList.size(), before + 1);
        const float normal = c.shrinks ? 0.7f : 1.0f;
        for (int frame = 0; frame < 60; ++frame) {
            Step();
            ASSERT_TRUE(Near(g->GetTransform().LocalScale(), Vec3{normal, normal, normal}))
                << "frame " << frame << " after landing: " << g->GetTransform().LocalScale().x;
        }
    }
}

TEST_F(MiningTest, AnyColliderLightsTheZoneAndOnlyTheMinerDimsIt)
{
    TextLabel* title = zone->activator->title.Get();
    const Color off = zone->activator->disabledColor;
    const Color on = zone->activator->enabledColor;
    SceneObject* cartBox = world.CreateObject("Stray crystal");
    cartBox->GetTransform().SetPosition({4, 0, 3});
    cartBox->AddComponent<BoxCollider>();
    Step(30);
    EXPECT_TRUE(Near(title->color, on));
    cartBox->GetTransform().SetPosition({40, 0, 3}); // it leaves: nothing changes
    Step(30);
    EXPECT_TRUE(Near(title->color, on));
    WalkTo(4.0f);
    WalkTo(8.0f); // the miner passes through and leaves
    Step(30);
    EXPECT_TRUE(Near(title->color, off));
}

} // namespace
