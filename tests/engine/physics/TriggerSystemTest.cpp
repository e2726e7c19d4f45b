#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/WorldFixture.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/TriggerSystem.h"

using namespace engine;

namespace {

// Enough unit boxes that the median box, and so the grid's cell, is theirs.
constexpr size_t CROWD = 512;

// Writes every trigger hook it hears as "<own object> <hook> <other object>".
class TriggerLog : public Component {
    ENGINE_OBJECT(TriggerLog)
public:
    std::vector<std::string>* events = nullptr;
    // Run inside the enter and leave hooks, to act the way gameplay does.
    std::function<void(BoxCollider&)> onEnter;
    std::function<void(BoxCollider&)> onLeave;

    void OnTriggerEnter(BoxCollider& other) override
    {
        if (!events)
            return;
        Write("enter", other);
        if (onEnter)
            onEnter(other);
    }
    void OnTriggerStay(BoxCollider& other) override
    {
        if (events)
            Write("stay", other);
    }
    void OnTriggerLeave(BoxCollider& other) override
    {
        if (!events)
            return;
        Write("leave", other);
        // What a leave for a collider being destroyed can still read.
        if (other.IsDestroying())
            events->push_back(GetObject().Name() + " sees " + other.GetObject().Name() + " going");
        if (onLeave)
            onLeave(other);
    }

private:
    void Write(const char* hook, BoxCollider& other)
    {
        events->push_back(GetObject().Name() + " " + hook + " " + other.GetObject().Name());
    }
};

ENGINE_DEFINE_TYPE(TriggerLog, Component) {}

class TriggerTest : public WorldTest {
protected:
    std::vector<std::string> events;

    // Tearing the world down destroys colliders, and the objects still there
    // hear their leaves: stop the logs before `events` goes.
    void TearDown() override
    {
        std::vector<TriggerLog*> logs;
        world.FindComponents(logs, true);
        for (TriggerLog* l : logs)
            l->events = nullptr;
    }

    BoxCollider* Box(const char* name, Vec3 position, Vec3 size, bool trigger)
    {
        SceneObject* o = Make(name);
        o->GetTransform().SetPosition(position);
        auto* c = o->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        o->AddComponent<TriggerLog>()->events = &events;
        return c;
    }

    // Runs frames until `count` more physics steps have happened; returns
    // what was heard meanwhile.
    std::vector<std::string> Steps(int count = 1)
    {
        events.clear();
        const double until = world.time.fixedTime + count * world.time.fixedDeltaTime - 1e-9;
        while (world.time.fixedTime < until)
            world.Frame();
        return events;
    }

    // Unit boxes in a row far away, touching nothing: with them the grid's
    // cells are small, and a large zone spans many.
    std::vector<SceneObject*> Crowd()
    {
        std::vector<SceneObject*> crowd;
        for (size_t i = 0; i < CROWD; ++i) {
            SceneObject* o = Make("Far");
            o->GetTransform().SetPosition({500.0f + 3.0f * static_cast<float>(i), 0, 500});
            o->AddComponent<BoxCollider>()->size = {1, 1, 1};
            crowd.push_back(o);
        }
        return crowd;
    }

    using Events = std::vector<std::string>;
};

TEST_F(TriggerTest, EnterOnFirstStepThenStayThenLeave)
{
    BoxCollider* zone = Box("Zone", {0, 0, 0}, {4, 2, 4}, true);
    BoxCollider* miner = Box("Miner", {10, 0, 0}, {1, 2, 1}, false);
    EXPECT_EQ(Steps(), Events{});

    miner->GetTransform().SetPosition({1, 0, 0});
    EXPECT_EQ(Steps(), (Events{"Zone enter Miner", "Miner enter Zone"}));
    EXPECT_TRUE(world.System<TriggerSystem>().AreInside(*zone, *miner));
    EXPECT_EQ(Steps(2), (Events{"Zone stay Miner", "Miner stay Zone", "Zone stay Miner", "Miner stay Zone"}));

    miner->GetTransform().SetPosition({-10, 0, 0});
    EXPECT_EQ(Steps(), (Events{"Zone leave Miner", "Miner leave Zone"}));
    EXPECT_EQ(Steps(), Events{});
    EXPECT_FALSE(world.System<TriggerSystem>().AreInside(*zone, *miner));
}

TEST_F(TriggerTest, OnlyPairsWithATriggerOnDifferentObjectsReport)
{
    Box("SolidA", {0, 0, 0}, {2, 2, 2}, false);
    Box("SolidB", {0.5f, 0, 0}, {2, 2, 2}, false);
    BoxCollider* zone = Box("Zone", {20, 0, 0}, {2, 2, 2}, true);
    // A second collider on the zone's own object overlaps it but never pairs with it.
    auto* inner = zone->GetObject().AddComponent<BoxCollider>();
    inner->isTrigger = true;
    EXPECT_EQ(Steps(), Events{});

    // Two triggers pair with each other; a trigger pairs with a solid. The
    // zone's object has two colliders inside SolidA, so it hears two enters.
    zone->GetTransform().SetPosition({0, 0, 0});
    Events heard = Steps();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Zone enter SolidA"), 2);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Zone enter SolidB"), 2);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "SolidA enter Zone"), 2);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "SolidA enter SolidB"), 0);
    EXPECT_EQ(heard.size(), 8u);
}

TEST_F(TriggerTest, PlacementFollowsRotationAndScaleOfTheHierarchy)
{
    // A long zone under a parent turned 90 degrees and scaled by 2: its
    // length (local x) runs along world -z and doubles, its centre, one unit
    // along its own length, lands at z = -2. So it spans z in [-6, 2] and
    // only x in [-1, 1].
    SceneObject* parent = Make("Rail");
    parent->GetTransform().SetLocalScale({2, 2, 2});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    BoxCollider* zone = Box("Zone", {0, 0, 0}, {4, 1, 1}, true);
    zone->GetObject().GetTransform().SetParent(&parent->GetTransform(), false);
    zone->center = {1, 0, 0};
    BoxCollider* probe = Box("Probe", {0, 0, -6.1f}, {0.1f, 0.1f, 0.1f}, false);

    EXPECT_EQ(Steps(), Events{});
    probe->GetTransform().SetPosition({0, 0, -5.9f});
    EXPECT_EQ(Steps(), (Events{"Zone enter Probe", "Probe enter Zone"}));
    probe->GetTransform().SetPosition({1.1f, 0, -2});
    EXPECT_EQ(Steps(), (Events{"Zone leave Probe", "Probe leave Zone"}));
}

TEST_F(TriggerTest, TagsAreReadFromTheOtherCollidersObject)
{
    BoxCollider* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto* counter = zone->GetObject().AddComponent<TriggerLog>();
    counter->events = &events;
    int players = 0;
    counter->onEnter = [&players](BoxCollider& other) { players += other.GetObject().CompareTag("Player"); };
    Box("Crystal", {0, 0, 0}, {1, 1, 1}, false);
    BoxCollider* miner = Box("Miner", {0, 0, 0}, {1, 1, 1}, false);
    miner->GetObject().SetTag("Player");
    Steps();
    EXPECT_EQ(players, 1);
}

// ---------------------------------------------------------------- switching off and destroying

TEST_F(TriggerTest, DisabledColliderLeavesBothSidesAtNextStepAndEntersAgain)
{
    BoxCollider* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    BoxCollider* bundle = Box("Bundle", {0, 0, 0}, {1, 1, 1}, true);
    Steps();

    bundle->SetEnabled(false);
    EXPECT_EQ(Steps(), (Events{"Zone leave Bundle", "Bundle leave Zone"}));
    EXPECT_EQ(Steps(), Events{});
    EXPECT_FALSE(world.System<TriggerSystem>().AreInside(*zone, *bundle));

    bundle->SetEnabled(true);
    EXPECT_EQ(Steps(), (Events{"Zone enter Bundle", "Bundle enter Zone"}));
}

TEST_F(TriggerTest, OffAndOnAgainBetweenStepsIsNotReported)
{
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    BoxCollider* bundle = Box("Bundle", {0, 0, 0}, {1, 1, 1}, true);
    Steps();
    bundle->SetEnabled(false);
    bundle->SetEnabled(true);
    EXPECT_EQ(Steps(), (Events{"Zone stay Bundle", "Bundle stay Zone"}));
}

TEST_F(TriggerTest, DeactivatedObjectIsLeftOnlyByTheOtherSide)
{
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    BoxCollider* miner = Box("Miner", {0, 0, 0}, {1, 1, 1}, false);
    Steps();

    miner->GetObject().SetActive(false);
    EXPECT_EQ(Steps(), (Events{"Zone leave Miner"}));
    miner->GetObject().SetActive(true);
    EXPECT_EQ(Steps(), (Events{"Zone enter Miner", "Miner enter Zone"}));
}

TEST_F(TriggerTest, DisabledReceiverHearsNothingButTheOthersDo)
{
    BoxCollider* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    Box("Miner", {0, 0, 0}, {1, 1, 1}, false);
    zone->GetObject().GetComponent<TriggerLog>()->SetEnabled(false);
    EXPECT_EQ(Steps(), (Events{"Miner enter Zone"}));
}

TEST_F(TriggerTest, DestroyedColliderIsLeftAtOnceByTheOtherSideOnly)
{
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    BoxCollider* bundle = Box("Bundle", {0, 0, 0}, {1, 1, 1}, true);
    Steps();

    events.clear();
    world.Destroy(&bundle->GetObject());
    world.Frame(); // the destroy runs at the end of this frame
    EXPECT_TRUE(std::find(events.begin(), events.end(), "Zone leave Bundle") != events.end());
    EXPECT_TRUE(std::find(events.begin(), events.end(), "Zone sees Bundle going") != events.end());
    // The physics steps of that frame came before the destroy; after it the
    // bundle's side heard no leave.
    EXPECT_TRUE(std::find(events.begin(), events.end(), "Bundle leave Zone") == events.end());
    EXPECT_EQ(Steps(3), Events{});
    EXPECT_EQ(world.System<TriggerSystem>().ColliderCount(), 1u);
    EXPECT_EQ(world.System<TriggerSystem>().PairCount(), 0u);
}

TEST_F(TriggerTest, PairThatNeverEnteredEndsSilentlyWhenDestroyed)
{
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    BoxCollider* bundle = Box("Bundle", {0, 0, 0}, {1, 1, 1}, true);
    world.DestroyImmediate(bundle);
    EXPECT_EQ(Steps(2), Events{});
}

// Several colliders destroyed one after another between two steps, some of
// them sharing pairs: each pair ends once, its leave going to the side that
// stays, in the order of the destroyed collider's pairs.
TEST_F(TriggerTest, CollidersDestroyedTogetherLeaveEachPairOnceInOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string> destroyed;
        Events heard;
    };
    // Pairs: Zone-B1, Zone-B2, Zone-Miner, B1-B2, B1-Miner (B2 and Miner are apart).
    const std::vector<Case> cases{
        {"a bundle, then the zone, then the other bundle",
         {"B1", "Zone", "B2"},
         {"Zone leave B1", "Zone sees B1 going", "B2 leave B1", "B2 sees B1 going", "Miner leave B1",
          "Miner sees B1 going", "B2 leave Zone", "B2 sees Zone going", "Miner leave Zone", "Miner sees Zone going"}},
        {"the miner, then a bundle, then the zone",
         {"Miner", "B2", "Zone"},
         {"Zone leave Miner", "Zone sees Miner going", "B1 leave Miner", "B1 sees Miner going", "Zone leave B2",
          "Zone sees B2 going", "B1 leave B2", "B1 sees B2 going", "B1 leave Zone", "B1 sees Zone going"}},
    };
    for (const bool crowded : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (crowded ? ", among many" : ", alone"));
            const std::vector<SceneObject*> crowd = crowded ? Crowd() : std::vector<SceneObject*>{};
            std::vector<BoxCollider*> colliders{
                Box("Zone", {0, 0, 0}, {4, 4, 4}, true), Box("B1", {0, 0, 0}, {1, 1, 1}, true),
                Box("B2", {0.8f, 0, 0}, {1, 1, 1}, true), Box("Miner", {-0.9f, 0, 0}, {1, 1, 1}, false)};
            Steps();
            ASSERT_EQ(world.System<TriggerSystem>().PairCount(), 5u);
            events.clear();
            for (const std::string& name : c.destroyed)
                for (BoxCollider*& collider : colliders)
                    if (collider && collider->GetObject().Name() == name) {
                        world.DestroyImmediate(&collider->GetObject());
                        collider = nullptr;
                    }
            EXPECT_EQ(events, c.heard);
            EXPECT_EQ(Steps(2), Events{});
            EXPECT_EQ(world.System<TriggerSystem>().PairCount(), 0u);
            for (BoxCollider* collider : colliders)
                if (collider)
                    world.DestroyImmediate(&collider->GetObject());
            for (SceneObject* o : crowd)
                world.DestroyImmediate(o);
        }
}

// A leave hook that destroys a collider whose own leave is due later in the
// same step, in a step right after another collider went (so the colliders'
// places have moved): its pair ends at once, inside the destruction, and is
// not reported again.
TEST_F(TriggerTest, ColliderDestroyedByALeaveHookEndsItsPendingLeaveOnce)
{
    BoxCollider* early = Box("Early", {50, 0, 50}, {1, 1, 1}, false);
    BoxCollider* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    BoxCollider* a = Box("A", {-1, 0, 0}, {1, 1, 1}, false);
    BoxCollider* b = Box("B", {1, 0, 0}, {1, 1, 1}, false);
    EXPECT_EQ(Steps(), (Events{"Zone enter A", "A enter Zone", "Zone enter B", "B enter Zone"}));
    zone->GetObject().GetComponent<TriggerLog>()->onLeave = [this, a, b](BoxCollider& other) {
        if (&other == a)
            world.DestroyImmediate(&b->GetObject());
    };
    world.DestroyImmediate(&early->GetObject());
    a->GetTransform().SetPosition({-20, 0, 0});
    b->GetTransform().SetPosition({20, 0, 0});
    EXPECT_EQ(Steps(), (Events{"Zone leave A", "Zone leave B", "Zone sees B going", "A leave Zone"}));
    EXPECT_EQ(Steps(), Events{});
    EXPECT_EQ(world.System<TriggerSystem>().ColliderCount(), 2u);
}

TEST_F(TriggerTest, BundleTakenOnTouchIsCreditedOnceAndThenDestroyed)
{
    // A bundle switches its collider off in its enter hook and destroys
    // itself later; the miner hears one enter and one leave.
    BoxCollider* bundle = Box("Bundle", {0, 0, 0}, {1, 1, 1}, true);
    BoxCollider* miner = Box("Miner", {5, 0, 0}, {1, 1, 1}, false);
    bundle->GetObject().GetComponent<TriggerLog>()->onEnter = [bundle](BoxCollider&) {
        bundle->SetEnabled(false);
        Destroy(&bundle->GetObject(), 0.5f);
    };
    Steps();
    miner->GetTransform().SetPosition({0, 0, 0});
    EXPECT_EQ(Steps(), (Events{"Bundle enter Miner", "Miner enter Bundle"}));
    EXPECT_EQ(Steps(), (Events{"Bundle leave Miner", "Miner leave Bundle"}));
    EXPECT_EQ(Steps(40), Events{});
}

TEST_F(TriggerTest, ColliderDestroyedByAHookIsNotPassedAgain)
{
    // The zone's first component destroys the crystal's collider during the
    // enter: nothing later in the step may be handed the dead collider.
    BoxCollider* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    BoxCollider* crystal = Box("Crystal", {0, 0, 0}, {1, 1, 1}, false);
    Box("Other", {0, 0, 0}, {1, 1, 1}, false);
    auto* second = zone->GetObject().AddComponent<TriggerLog>();
    second->events = &events;
    zone->GetObject().GetComponent<TriggerLog>()->onEnter = [this, crystal](BoxCollider& other) {
        if (&other == crystal)
            world.DestroyImmediate(crystal);
    };
    const Events heard = Steps();
    // One enter from the first log, then the leave for the destroyed collider
    // to both of the zone's logs; the crystal's own object hears nothing.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Zone enter Crystal"), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Zone leave Crystal"), 2);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Crystal enter Zone"), 0);
    // The rest of the step goes on.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Zone enter Other"), 2);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Other enter Zone"), 1);
}

TEST_F(TriggerTest, ColliderWaitsForItsFirstFrame)
{
    // Created inside a physics step, a collider takes part only after its
    // object has run its first frame.
    BoxCollider* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    bool spawned = false;
    zone->GetObject().GetComponent<TriggerLog>()->onEnter = [&](BoxCollider&) {
        if (spawned)
            return;
        spawned = true;
        SceneObject* late = Make("Late");
        late->AddComponent<BoxCollider>();
        late->AddComponent<TriggerLog>()->events = &events;
    };
    Box("Miner", {0, 0, 0}, {1, 1, 1}, false);
    Steps();
    EXPECT_EQ(events.size(), 2u);
    // Steps in the same frame as the spawn would be too early; by the next
    // frame the late collider has started.
    const Events later = Steps(3);
    EXPECT_TRUE(std::find(later.begin(), later.end(), "Late enter Zone") != later.end());
}

// ---------------------------------------------------------------- broad phase

TEST_F(TriggerTest, WorldBoxFollowsTheObjectsRotation)
{
    BoxCollider* box = Box("Box", {1, 2, 3}, {2, 4, 6}, false);
    RandomGenerator rng(3);
    for (int i = 0; i < 20; ++i) {
        const Quat q = Quat::Euler(rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f));
        box->GetTransform().SetRotation(q);
        const OrientedBox b = box->WorldBox();
        const Quat r = box->GetTransform().Rotation();
        SCOPED_TRACE("random rotation " + std::to_string(i));
        EXPECT_TRUE(Near(b.axes[0], r * Vec3::Right(), 1e-5f)) << "the box's x axis does not follow its rotation";
        EXPECT_TRUE(Near(b.axes[1], r * Vec3::Up(), 1e-5f)) << "the box's y axis does not follow its rotation";
        EXPECT_TRUE(Near(b.axes[2], r * Vec3::Forward(), 1e-5f)) << "the box's z axis does not follow its rotation";
        EXPECT_TRUE(Near(b.halfExtents, {1, 2, 3}));
    }
}

// Fields the broad phase could get wrong: random boxes, boxes on a lattice
// whose faces meet exactly on whole coordinates (where the grid's cell edges
// lie for boxes of whole sizes), and a few zones much larger than the rest.
TEST_F(TriggerTest, BroadPhaseFindsExactlyThePairsABruteForceCheckFinds)
{
    enum class Layout { Random, Lattice, LargeZones };
    // A small field and a larger one.
    for (const size_t count : {size_t{150}, CROWD + 100})
    for (const Layout layout : {Layout::Random, Layout::Lattice, Layout::LargeZones}) {
        SCOPED_TRACE(testing::Message() << count << " colliders, layout " << static_cast<int>(layout));
        // The field grows with the count, so that the density stays.
        const float half = 15.0f * std::sqrt(static_cast<float>(count) / 150.0f);
        RandomGenerator rng(7);
        std::vector<BoxCollider*> colliders;
        for (size_t i = 0; i < count; ++i) {
            SceneObject* o = Make("Box");
            auto* c = o->AddComponent<BoxCollider>();
            c->isTrigger = rng.Range(0, 3) == 0;
            if (layout == Layout::Lattice) {
                c->size = {static_cast<float>(rng.Range(1, 3)), 1.0f, static_cast<float>(rng.Range(1, 3))};
            } else {
                c->size = {rng.Range(0.2f, 3.0f), rng.Range(0.2f, 3.0f), rng.Range(0.2f, 3.0f)};
                o->GetTransform().SetEulerAngles({0, rng.Range(0.0f, 90.0f), 0});
            }
            if (layout == Layout::LargeZones && i % 40 == 0) {
                c->isTrigger = true;
                c->size = {rng.Range(10.0f, 25.0f), 4.0f, rng.Range(10.0f, 25.0f)};
            }
            colliders.push_back(c);
        }
        TriggerSystem& triggers = world.System<TriggerSystem>();
        for (int round = 0; round < 12; ++round) {
            for (BoxCollider* c : colliders) {
                Vec3 p{rng.Range(-half, half), rng.Range(-2.0f, 2.0f), rng.Range(-half, half)};
                if (layout == Layout::Lattice) // faces on whole coordinates
                    p = {std::round(p.x) + 0.5f * std::fmod(c->size.x, 2.0f), 0.0f,
                         std::round(p.z) + 0.5f * std::fmod(c->size.z, 2.0f)};
                c->GetTransform().SetPosition(p);
            }
            if (round == 6)
                colliders[3]->SetEnabled(false);
            if (round == 8)
                colliders[3]->SetEnabled(true);
            Steps();
            size_t expected = 0;
            std::vector<OrientedBox> boxes;
            for (BoxCollider* c : colliders)
                boxes.push_back(c->WorldBox());
            for (size_t i = 0; i < colliders.size(); ++i)
                for (size_t j = i + 1; j < colliders.size(); ++j) {
                    BoxCollider* a = colliders[i];
                    BoxCollider* b = colliders[j];
                    const bool pair = a->IsActiveAndEnabled() && b->IsActiveAndEnabled() &&
                                      (a->isTrigger || b->isTrigger) && Overlaps(boxes[i], boxes[j]);
                    expected += pair;
                    if (pair) {
                        ASSERT_TRUE(triggers.AreInside(*a, *b)) << "round " << round << ", boxes " << i << " and " << j;
                    }
                }
            // Every pair found, and no more.
            EXPECT_EQ(triggers.PairCount(), expected) << "round " << round;
            if (layout == Layout::Lattice) {
                EXPECT_GT(expected, 20u) << "the lattice should make many touching pairs";
            }
        }
        for (BoxCollider* c : colliders)
            world.Destroy(&c->GetObject()); // one batch at the end of the frame
        Steps();
    }
}

// The whole event stream of a busy field against a model that checks every
// pair of colliders each step: boxes drifting across cells and rows, some
// jumping far, some turned, some on a lattice whose faces meet on cell
// edges, some on the very same spot, large zones, one far out at a huge
// coordinate and one at NaN; colliders destroyed from the middle of the
// list and new ones added between steps; every box growing threefold at once
// (the cells change). The model's leaves, enters and stays come in the
// documented order, so any pair found, lost or reordered differently shows.
TEST_F(TriggerTest, EventStreamMatchesAModelOfEveryPairWhileTheFieldChanges)
{
    struct Tracked {
        BoxCollider* collider;
        std::string name;
    };
    std::vector<Tracked> live;
    RandomGenerator rng(5);
    int made = 0;
    const float half = 18.0f;
    const auto place = [&](BoxCollider* c, int kind) {
        Vec3 p{rng.Range(-half, half), rng.Range(-0.5f, 0.5f), rng.Range(-half, half)};
        if (kind == 1) // the lattice: faces on whole and half coordinates
            p = {std::round(2 * p.x) / 2, 0, std::round(2 * p.z) / 2};
        if (kind == 2 && !live.empty()) // the same spot as another box
            p = live[static_cast<size_t>(rng.Range(0, static_cast<int>(live.size()) - 1))]
                    .collider->GetTransform()
                    .Position();
        c->GetTransform().SetPosition(p);
    };
    const auto add = [&]() {
        const std::string name = "C" + std::to_string(made++);
        const int kind = rng.Range(0, 9);
        BoxCollider* c = Box(name.c_str(), {0, 0, 0}, {1, 1, 1}, rng.Range(0, 2) == 0);
        if (kind == 1)
            c->size = {1, 1, static_cast<float>(rng.Range(1, 2))};
        else if (kind == 3)
            c->GetTransform().SetEulerAngles({0, rng.Range(0.0f, 90.0f), 0});
        else if (kind == 4)
            c->size = {rng.Range(0.3f, 1.8f), 1, rng.Range(0.3f, 1.8f)};
        else if (made % 97 == 0) {
            c->isTrigger = true;
            c->size = {rng.Range(6.0f, 12.0f), 2, rng.Range(6.0f, 12.0f)};
        }
        place(c, kind);
        live.push_back({c, name});
    };
    for (int i = 0; i < 260; ++i)
        add();
    // Far out, where a float has no fraction left; and at NaN.
    BoxCollider* far = Box("FarZone", {3.0e7f, 0, -3.0e7f}, {8, 2, 8}, true);
    live.push_back({far, "FarZone"});
    live.push_back({Box("FarBox", {3.0e7f + 4, 0, -3.0e7f}, {1, 1, 1}, false), "FarBox"});
    live.push_back({Box("Broken", {std::nanf(""), 0, 0}, {1, 1, 1}, true), "Broken"});

    using Key = std::pair<uint64_t, uint64_t>;
    std::map<Key, std::pair<std::string, std::string>> inside; // by creation, first created first
    const auto key = [](const BoxCollider* a, const BoxCollider* b) {
        return a->CreationIndex() < b->CreationIndex() ? Key{a->CreationIndex(), b->CreationIndex()}
                                                       : Key{b->CreationIndex(), a->CreationIndex()};
    };
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 0) {
            for (Tracked& t : live) {
                Transform& tr = t.collider->GetTransform();
                const int move = rng.Range(0, 19);
                if (move < 12)
                    tr.SetPosition(tr.Position() + Vec3{rng.Range(-0.7f, 0.7f), 0, rng.Range(-0.7f, 0.7f)});
                else if (move == 12)
                    place(t.collider, 0);
            }
            if (round == 15)
                for (Tracked& t : live)
                    t.collider->size = t.collider->size * 3;
            if (round % 4 == 1)
                live[7].collider->SetEnabled(!live[7].collider->Enabled());
            // Destroyed from anywhere in the list, each heard at once by the
            // other side of its pairs, in the order of those pairs.
            for (int k = 0; k < 3; ++k) {
                const size_t at = static_cast<size_t>(rng.Range(8, static_cast<int>(live.size()) - 4));
                const Tracked gone = live[at];
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
                Events expected;
                for (auto it = inside.begin(); it != inside.end();) {
                    const auto& [first, second] = it->second;
                    if (first != gone.name && second != gone.name) {
                        ++it;
                        continue;
                    }
                    const std::string& other = first == gone.name ? second : first;
                    expected.push_back(other + " leave " + gone.name);
                    expected.push_back(other + " sees " + gone.name + " going");
                    it = inside.erase(it);
                }
                events.clear();
                world.DestroyImmediate(&gone.collider->GetObject());
                ASSERT_EQ(events, expected) << "destroying " << gone.name;
            }
            for (int k = 0; k < 3; ++k)
                add();
        }

        const Events heard = Steps();

        // The model: every pair of colliders taking part whose bounds meet
        // and whose boxes overlap, at least one of them a trigger.
        std::map<Key, std::pair<std::string, std::string>> now;
        std::vector<OrientedBox> boxes;
        std::vector<Vec3> mins, maxs;
        std::vector<bool> takesPart;
        for (const Tracked& t : live) {
            Vec3 min, max;
            OrientedBox box;
            t.collider->WorldBox(box, min, max);
            boxes.push_back(box);
            mins.push_back(min);
            maxs.push_back(max);
            takesPart.push_back(t.collider->IsActiveAndEnabled() && min.x <= max.x && std::isfinite(min.x) &&
                                std::isfinite(max.x) && min.y <= max.y && min.z <= max.z);
        }
        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = i + 1; j < live.size(); ++j) {
                const BoxCollider* a = live[i].collider;
                const BoxCollider* b = live[j].collider;
                if (!takesPart[i] || !takesPart[j] || !(a->isTrigger || b->isTrigger))
                    continue;
                if (mins[i].x > maxs[j].x || mins[j].x > maxs[i].x || mins[i].y > maxs[j].y ||
                    mins[j].y > maxs[i].y || mins[i].z > maxs[j].z || mins[j].z > maxs[i].z)
                    continue;
                if (!Overlaps(boxes[i], boxes[j]))
                    continue;
                const bool aFirst = a->CreationIndex() < b->CreationIndex();
                now[key(a, b)] = aFirst ? std::pair{live[i].name, live[j].name} : std::pair{live[j].name, live[i].name};
            }
        Events expected;
        for (const auto& [k, names] : inside)
            if (!now.count(k)) {
                expected.push_back(names.first + " leave " + names.second);
                expected.push_back(names.second + " leave " + names.first);
            }
        for (const auto& [k, names] : now) {
            const char* hook = inside.count(k) ? " stay " : " enter ";
            expected.push_back(names.first + hook + names.second);
            expected.push_back(names.second + hook + names.first);
        }
        inside = now;
        ASSERT_EQ(heard, expected);
        if (round == 0) {
            EXPECT_TRUE(world.System<TriggerSystem>().AreInside(*live[live.size() - 3].collider,
                                                                *live[live.size() - 2].collider))
                << "the far pair";
            EXPECT_GT(inside.size(), 60u) << "the field should make many pairs";
        }
    }
}

// Boxes of unit size make cells a few units wide with edges on whole
// coordinates: boxes that only touch there still pair, boxes a hair apart do not.
TEST_F(TriggerTest, BoxesMeetingOnACellEdgePair)
{
    struct Case {
        const char* name;
        Vec3 a, sizeA, b;
        bool pair;
    };
    const Vec3 unit{1, 1, 1};
    const std::vector<Case> cases{
        {"faces meet along X", {2.5f, 0, 0.5f}, unit, {3.5f, 0, 0.5f}, true},
        {"faces meet along Z below zero", {0.5f, 0, -2.5f}, unit, {0.5f, 0, -3.5f}, true},
        {"corners meet", {2.5f, 0, 2.5f}, unit, {3.5f, 0, 3.5f}, true},
        {"a hair apart", {2.5f, 0, 0.5f}, unit, {3.501f, 0, 0.5f}, false},
        {"one on top of the other", {2.5f, 0, 2.5f}, unit, {2.5f, 1, 2.5f}, true},
        {"at the border of a large zone", {0, 0, 0}, {40, 1, 40}, {20.5f, 0, -19.5f}, true},
        {"just outside a large zone", {0, 0, 0}, {40, 1, 40}, {20.501f, 0, 0}, false},
    };
    Crowd(); // also keeps the cells small beside a large zone
    for (const Case& c : cases) {
        BoxCollider* a = Box("A", c.a, c.sizeA, true);
        BoxCollider* b = Box("B", c.b, unit, false);
        const Events heard = Steps();
        EXPECT_EQ(world.System<TriggerSystem>().AreInside(*a, *b), c.pair) << c.name;
        EXPECT_EQ(heard, c.pair ? (Events{"A enter B", "B enter A"}) : Events{}) << c.name;
        world.DestroyImmediate(&a->GetObject());
        world.DestroyImmediate(&b->GetObject());
    }
}

// Pairs far apart (in different cells) created in an order unlike their
// places: each step's leaves come first, then enters and stays by the
// creation order of their colliders.
TEST_F(TriggerTest, EventsFollowCreationOrderWhereverThePairsLie)
{
    Crowd();
    Box("FarZone", {60, 0, 60}, {2, 2, 2}, true);
    BoxCollider* nearZone = Box("NearZone", {-60, 0, -60}, {2, 2, 2}, true);
    BoxCollider* midZone = Box("MidZone", {0, 0, 0}, {2, 2, 2}, true);
    Box("NearBox", {-60.5f, 0, -60}, {1, 1, 1}, false);
    Box("FarBox", {60.5f, 0, 60}, {1, 1, 1}, false);
    BoxCollider* midBox = Box("MidBox", {30, 0, 30}, {1, 1, 1}, false);
    EXPECT_EQ(Steps(), (Events{"FarZone enter FarBox", "FarBox enter FarZone", "NearZone enter NearBox",
                               "NearBox enter NearZone"}));
    midBox->GetTransform().SetPosition({0.5f, 0, 0});
    nearZone->GetTransform().SetPosition({-30, 0, -30});
    EXPECT_EQ(Steps(), (Events{"NearZone leave NearBox", "NearBox leave NearZone", "FarZone stay FarBox",
                               "FarBox stay FarZone", "MidZone enter MidBox", "MidBox enter MidZone"}));
    EXPECT_TRUE(world.System<TriggerSystem>().AreInside(*midZone, *midBox));
    EXPECT_EQ(world.System<TriggerSystem>().PairCount(), 2u);
    EXPECT_EQ(world.System<TriggerSystem>().ColliderCount(), CROWD + 6);
}

} // namespace
