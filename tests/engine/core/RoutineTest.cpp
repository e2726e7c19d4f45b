#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
class Host : public Component {
    ENGINE_OBJECT(Host)
};
} // namespace
ENGINE_DEFINE_TYPE(Host, Component) {}

class Routines : public WorldTest {
protected:
    Host* host = nullptr;
    std::vector<std::string> log;
    void SetUp() override { host = Make("host")->AddComponent<Host>(); }
};

TEST_F(Routines, RunAtOnceUpToTheFirstWait)
{
    auto r = [](std::vector<std::string>& log) -> Routine {
        log.push_back("start");
        co_await NextFrame{};
        log.push_back("next");
    };
    host->StartRoutine(r(log));
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "next"}));
}

TEST_F(Routines, ScaledSecondsFollowTheTimeScale)
{
    auto r = [](std::vector<std::string>& log) -> Routine {
        co_await WaitSeconds{0.1f};
        log.push_back("done");
    };
    host->StartRoutine(r(log));
    Step(5);
    EXPECT_TRUE(log.empty());
    world.time.timeScale = 0.0f;
    Step(100);
    EXPECT_TRUE(log.empty()) << "scaled time stands still";
    world.time.timeScale = 1.0f;
    Step(2);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Routines, RealSecondsIgnoreTheTimeScale)
{
    auto r = [](std::vector<std::string>& log) -> Routine {
        co_await WaitRealSeconds{0.1f};
        log.push_back("done");
    };
    world.time.timeScale = 0.0f;
    host->StartRoutine(r(log));
    Step(6);
    EXPECT_TRUE(log.empty());
    Step(1);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Routines, EndOfFrameComesAfterTheFrameSteps)
{
    auto r = [](std::vector<std::string>& log) -> Routine {
        co_await WaitEndOfFrame{};
        log.push_back("end1");
        co_await WaitEndOfFrame{};
        log.push_back("end2");
    };
    host->StartRoutine(r(log));
    EXPECT_TRUE(log.empty());
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"end1"}));
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"end1", "end2"}));
}

TEST_F(Routines, ConditionIsCheckedFromTheNextFrame)
{
    bool ready = true;
    auto r = [](std::vector<std::string>& log, bool& ready) -> Routine {
        co_await WaitUntil{[&ready] { return ready; }};
        log.push_back("ready");
    };
    host->StartRoutine(r(log, ready));
    EXPECT_TRUE(log.empty());
    ready = false;
    Step(3);
    EXPECT_TRUE(log.empty());
    ready = true;
    Step();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Routines, AwaitingAnotherRoutineWaitsForItsEnd)
{
    auto child = [](std::vector<std::string>& log) -> Routine {
        log.push_back("child.start");
        co_await NextFrame{};
        co_await NextFrame{};
        log.push_back("child.end");
    };
    auto quick = [](std::vector<std::string>& log) -> Routine {
        log.push_back("quick");
        co_return;
    };
    auto parent = [&](std::vector<std::string>& log) -> Routine {
        co_await quick(log);
        log.push_back("after.quick");
        co_await child(log);
        log.push_back("parent.end");
    };
    host->StartRoutine(parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"quick", "after.quick", "child.start"}));
    Step();
    EXPECT_EQ(log.size(), 3u);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"quick", "after.quick", "child.start", "child.end", "parent.end"}));
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(Routines, StopWithTheirComponentOrObject)
{
    auto forever = [](int& ticks) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    };
    int ticks = 0;
    host->StartRoutine(forever(ticks));
    Step(2);
    EXPECT_EQ(ticks, 2);
    host->GetObject().SetActive(false);
    Step(2);
    EXPECT_EQ(ticks, 2) << "deactivating the object stops its routines";

    host->GetObject().SetActive(true);
    host->StartRoutine(forever(ticks));
    Step();
    EXPECT_EQ(ticks, 3);
    world.Destroy(host);
    Step(3);
    EXPECT_EQ(ticks, 4) << "the routine still runs in the frame of the destroy request";
    EXPECT_EQ(world.Routines().Count(), 0u);
}

// The routines of everything destroyed in one frame stop together; others run
// on, even one whose frame, when it goes, destroys something more.
TEST_F(Routines, ABatchOfDestroysStopsOnlyTheirRoutines)
{
    struct Guard {
        World* world;
        SceneObject* victim;
        ~Guard() { world->DestroyImmediate(victim); }
    };
    auto forever = [](int& ticks) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    };
    auto guarded = [](World& w, SceneObject* victim, int& ticks) -> Routine {
        Guard guard{&w, victim};
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    };
    std::vector<Host*> hosts;
    std::vector<int> ticks(6, 0);
    for (int i = 0; i < 5; ++i)
        hosts.push_back(Make("h")->AddComponent<Host>());
    SceneObject* victim = Make("victim");
    Ref<Host> victimHost(victim->AddComponent<Host>());
    // First in the scheduler's list: its end comes before the others are stopped.
    hosts[0]->StartRoutine(guarded(world, victim, ticks[0]));
    for (int i = 0; i < 5; ++i)
        hosts[static_cast<size_t>(i)]->StartRoutine(forever(ticks[static_cast<size_t>(i)]));
    victimHost->StartRoutine(forever(ticks[5]));
    Step();
    world.Destroy(hosts[0]); // its guarded routine destroys the victim as it goes
    world.Destroy(&hosts[2]->GetObject());
    world.Destroy(hosts[4]);
    Step(3);
    // Each destroyed one still ran in the frame of its request; hosts[0] has
    // two routines on one counter.
    EXPECT_EQ(ticks, (std::vector<int>{4, 4, 2, 4, 2, 2}));
    EXPECT_FALSE(victimHost);
    EXPECT_EQ(world.Routines().Count(), 2u);
}

TEST_F(Routines, ARoutineCanStopItself)
{
    RoutineId id = 0;
    int after = 0;
    auto r = [](Host* h, RoutineId& id, int& after) -> Routine {
        co_await NextFrame{};
        h->StopRoutine(id);
        ++after; // still runs: the stop takes effect at the next wait
        co_await NextFrame{};
        ++after;
    };
    id = host->StartRoutine(r(host, id, after));
    Step(3);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(world.Routines().IsRunning(id));
}

TEST_F(Routines, InactiveObjectsCannotStartRoutines)
{
    host->GetObject().SetActive(false);
    auto r = []() -> Routine { co_return; };
    EXPECT_EQ(host->StartRoutine(r()), 0u);
    EXPECT_TRUE(WorldTest::log.Contains(LogLevel::Warning, "routine could not be started"));
}

namespace {
Routine WaitOnState(std::shared_ptr<int> state)
{
    // Named before the co_await: see the trap in Routine.h.
    auto ready = [state] { return *state > 0; };
    co_await WaitUntil{ready};
    ++*state;
}
} // namespace

TEST_F(Routines, DestroyingARoutineWaitingOnAConditionFreesItOnce)
{
    // The condition owns heap state, so a double destruction would show under
    // the address sanitizer.
    auto state = std::make_shared<int>(0);
    host->StartRoutine(WaitOnState(state));
    Step();
    world.DestroyImmediate(host);
    EXPECT_EQ(state.use_count(), 1) << "the routine's copies are gone";
    EXPECT_EQ(*state, 0);
}

namespace {
Routine Ticker(std::vector<std::string>& log, std::string name)
{
    for (;;) {
        co_await NextFrame{};
        log.push_back(name);
    }
}

// Says its name when the routine's frame is destroyed.
struct Farewell {
    std::vector<std::string>* log;
    std::string name;
    ~Farewell() { log->push_back(name); }
};

Routine Waits(std::vector<std::string>& log, std::string name)
{
    Farewell farewell{&log, std::move(name)};
    for (;;)
        co_await NextFrame{};
}

Routine WaitsOnAChild(std::vector<std::string>& log, std::string name)
{
    Farewell farewell{&log, name};
    co_await Waits(log, name + ".child");
}
} // namespace

// Routines resume in the order they were started, whatever was stopped in
// between (a child started later comes after the routines already running),
// also once the stopped ones are cleared away.
TEST_F(Routines, ResumeInStartOrderThroughStopsAndChildren)
{
    auto child = [](std::vector<std::string>& log) -> Routine {
        co_await NextFrame{};
        log.push_back("c");
        co_await NextFrame{};
        log.push_back("c.end");
    };
    auto parent = [&](std::vector<std::string>& log) -> Routine {
        co_await NextFrame{};
        log.push_back("p");
        co_await child(log);
        log.push_back("p.after");
        for (;;) {
            co_await NextFrame{};
            log.push_back("p");
        }
    };
    const RoutineId a = host->StartRoutine(Ticker(log, "a"));
    host->StartRoutine(parent(log));
    const RoutineId b = host->StartRoutine(Ticker(log, "b"));
    host->StartRoutine(Ticker(log, "d"));
    const auto frame = [&] {
        log.clear();
        Step();
        return log;
    };
    using Log = std::vector<std::string>;
    EXPECT_EQ(frame(), (Log{"a", "p", "b", "d"}));
    EXPECT_EQ(frame(), (Log{"a", "b", "d", "c"}));
    EXPECT_EQ(frame(), (Log{"a", "b", "d", "c.end", "p.after"}));
    host->StopRoutine(b);
    host->StartRoutine(Ticker(log, "e"));
    host->StopRoutine(a);
    EXPECT_EQ(frame(), (Log{"p", "d", "e"}));

    // Many more, most of them stopped again: the list is cleared of them.
    std::vector<RoutineId> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(host->StartRoutine(Ticker(log, "t" + std::to_string(i))));
    Log expected{"p", "d", "e"};
    for (int i = 0; i < 40; ++i)
        if (i % 5 == 3)
            expected.push_back("t" + std::to_string(i));
        else
            host->StopRoutine(ids[static_cast<size_t>(i)]);
    host->StartRoutine(Ticker(log, "f"));
    expected.push_back("f");
    EXPECT_EQ(frame(), expected);
    EXPECT_EQ(world.Routines().Count(), expected.size());
}

// The frames of stopped routines go in the order they always have: all of a
// batch of destroyed components in start order, whichever component each
// belongs to; a routine's own child before it when that routine is stopped
// alone, after it when everything of the component stops.
TEST_F(Routines, StoppedFramesGoInTheirOrder)
{
    Host* x = Make("x")->AddComponent<Host>();
    Host* y = Make("y")->AddComponent<Host>();
    x->StartRoutine(Waits(log, "x1"));
    y->StartRoutine(Waits(log, "y1"));
    x->StartRoutine(Waits(log, "x2"));
    y->StartRoutine(Waits(log, "y2"));
    Step();
    world.Destroy(x);
    world.Destroy(y);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"x1", "y1", "x2", "y2"}));

    log.clear();
    const RoutineId p = host->StartRoutine(WaitsOnAChild(log, "p"));
    host->StopRoutine(p);
    EXPECT_EQ(log, (std::vector<std::string>{"p.child", "p"}));
    log.clear();
    host->StartRoutine(WaitsOnAChild(log, "q"));
    host->StopAllRoutines();
    EXPECT_EQ(log, (std::vector<std::string>{"q", "q.child"}));
    EXPECT_EQ(world.Routines().Count(), 0u);
}

// A frame that goes as its owner's routines stop may start another routine
// on that owner: it is stopped in the same walk.
TEST_F(Routines, ARoutineStartedOnTheOwnerWhileItsRoutinesStopGoesToo)
{
    struct Restarter {
        World* world;
        ObjectHandle owner;
        std::vector<std::string>* log;
        ~Restarter() { world->Routines().Start(Waits(*log, "late"), owner); }
    };
    auto restarts = [](World& w, ObjectHandle owner, std::vector<std::string>& log) -> Routine {
        Restarter restarter{&w, owner, &log};
        for (;;)
            co_await NextFrame{};
    };
    Host* other = Make("other")->AddComponent<Host>();
    other->StartRoutine(Ticker(log, "other"));
    host->StartRoutine(restarts(world, host->Handle(), log));
    host->StartRoutine(Waits(log, "w"));
    host->StopAllRoutines();
    EXPECT_EQ(log, (std::vector<std::string>{"w", "late"}));
    EXPECT_EQ(world.Routines().Count(), 1u) << "only the other component's routine runs on";
}

// Objects destroyed one at a time, each taking its routines along, while
// the rest keep running in their order.
TEST_F(Routines, DestroyingObjectsOneByOneStopsOnlyTheirRoutines)
{
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 300; ++i) {
        SceneObject* o = Make("o");
        o->AddComponent<Host>()->StartRoutine(Ticker(log, std::to_string(i)));
        objects.push_back(o);
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i)
        if (i % 7 == 0)
            expected.push_back(std::to_string(i));
        else
            world.DestroyImmediate(objects[static_cast<size_t>(i)]);
    Step();
    EXPECT_EQ(log, expected);
    EXPECT_EQ(world.Routines().Count(), expected.size());
}

// Frames are reused from a pool by size: routines of many sizes, started and
// stopped in a mixed order (one of them made on another thread), each keep
// their own locals across their waits.
template <size_t N>
Routine Holding(int tag, int& damaged)
{
    std::array<int, N> mine;
    mine.fill(tag);
    for (;;) {
        co_await NextFrame{};
        for (int v : mine)
            damaged += v != tag;
        mine.fill(tag);
    }
}

TEST_F(Routines, FramesOfEverySizeKeepTheirLocals)
{
    int damaged = 0;
    using Make = Routine (*)(int, int&);
    const Make makers[] = {Holding<1>, Holding<20>, Holding<100>, Holding<250>, Holding<2000>};
    Routine madeElsewhere;
    std::thread([&] { madeElsewhere = Holding<20>(-1, damaged); }).join();
    host->StartRoutine(std::move(madeElsewhere));

    std::vector<RoutineId> alive;
    int tag = 0;
    for (int frame = 0; frame < 30; ++frame) {
        for (int k = 0; k < 7; ++k, ++tag)
            alive.push_back(host->StartRoutine(makers[static_cast<size_t>(tag) % std::size(makers)](tag, damaged)));
        // Stop every third, oldest first, so that freed frames are taken again.
        for (size_t i = 0; i < alive.size(); i += 3)
            host->StopRoutine(alive[i]);
        std::erase_if(alive, [&](RoutineId id) { return !world.Routines().IsRunning(id); });
        Step();
    }
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(world.Routines().Count(), alive.size() + 1);
}

// The records of owners that are gone serve new owners: routines of objects
// made in play after others went (more of them than records are kept) run,
// stop with their own owner only, and their frames are destroyed each once.
TEST_F(Routines, OwnersMadeAfterOthersWentKeepTheirOwnRoutines)
{
    struct Counted {
        int* gone;
        ~Counted() { ++*gone; }
    };
    auto forever = [](int& ticks, int& gone) -> Routine {
        Counted counted{&gone};
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    };
    int ticks = 0, gone = 0, started = 0;
    std::vector<Host*> live;
    for (int wave = 0; wave < 4; ++wave) {
        for (int i = 0; i < 300; ++i) {
            Host* h = Make("h")->AddComponent<Host>();
            h->StartRoutine(forever(ticks, gone));
            h->StartRoutine(forever(ticks, gone));
            started += 2;
            live.push_back(h);
        }
        Step();
        // Every other one goes: by a stop of all its routines, or with its object.
        for (size_t i = 0; i < live.size(); i += 2) {
            if (wave % 2 == 0)
                live[i]->StopAllRoutines();
            else
                world.DestroyImmediate(&live[i]->GetObject());
        }
        std::vector<Host*> kept;
        for (size_t i = 1; i < live.size(); i += 2)
            kept.push_back(live[i]);
        live.swap(kept);
        const int before = ticks;
        Step();
        EXPECT_EQ(ticks - before, static_cast<int>(2 * live.size())) << "wave " << wave;
        EXPECT_EQ(world.Routines().Count(), 2 * live.size());
        EXPECT_EQ(gone, started - static_cast<int>(2 * live.size()));
    }
    for (Host* h : live)
        h->StopAllRoutines();
    EXPECT_EQ(world.Routines().Count(), 0u);
    EXPECT_EQ(gone, started);
}
