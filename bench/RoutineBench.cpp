// Starting and stopping routines with many alive, and destroying many objects
// that each run a routine. Beside the scheduler in use runs the one it
// replaced (a list searched and compacted on every start and stop), kept here
// as `ListScheduler`, so that the two are measured in one run:
//
//   bench_RoutineBench --benchmark_counters_tabular=true
//
// Figures to read: the time of one start and stop against the number alive,
// per_owner of stopping owner by owner (both flat for the scheduler in use),
// and per_object of a world destroying everything in one frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

class Host : public Component {
    ENGINE_OBJECT(Host)
};

Routine Waiting(float& sink)
{
    for (;;) {
        co_await WaitSeconds{0.5f};
        sink += 1.0f;
    }
}

// The scheduler as it was, without child routines (nothing here awaits one).
class ListScheduler {
public:
    ListScheduler() = default;
    ListScheduler(const ListScheduler&) = delete;
    ~ListScheduler()
    {
        for (Entry& e : entries)
            if (e.handle)
                e.handle.destroy();
    }

    RoutineId Start(Routine routine, ObjectHandle owner)
    {
        RoutineHandle h = routine.Release();
        if (!h)
            return 0;
        const RoutineId id = nextId++;
        h.promise().id = id;
        entries.push_back({h, owner, id, 0, false, false});
        Resume(entries.size() - 1);
        Compact();
        return IsRunning(id) ? id : 0;
    }
    void Stop(RoutineId id)
    {
        Entry* e = Find(id);
        if (!e)
            return;
        ++depth;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].handle && entries[i].parent == id)
                Stop(entries[i].id);
        e = Find(id);
        if (e)
            Kill(*e);
        if (--depth == 0)
            Compact();
    }
    void StopAllOf(std::vector<ObjectHandle> owners)
    {
        std::sort(owners.begin(), owners.end());
        ++depth;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].handle && std::binary_search(owners.begin(), owners.end(), entries[i].owner))
                Kill(entries[i]);
        if (--depth == 0)
            Compact();
    }
    bool IsRunning(RoutineId id) const
    {
        for (const Entry& e : entries)
            if (e.id == id && e.handle)
                return !e.stopRequested;
        return false;
    }

private:
    struct Entry {
        RoutineHandle handle;
        ObjectHandle owner;
        RoutineId id = 0;
        RoutineId parent = 0;
        bool running = false;
        bool stopRequested = false;
    };
    Entry* Find(RoutineId id)
    {
        for (Entry& e : entries)
            if (e.id == id && e.handle)
                return &e;
        return nullptr;
    }
    void Kill(Entry& e)
    {
        if (!e.handle)
            return;
        if (e.running) {
            e.stopRequested = true;
            return;
        }
        RoutineHandle h = e.handle;
        e.handle = {};
        h.destroy();
    }
    void Resume(size_t index)
    {
        Entry& e = entries[index];
        e.handle.promise().wait = WaitKind::None;
        e.running = true;
        ++depth;
        e.handle.resume();
        --depth;
        Entry& after = entries[index];
        after.running = false;
        if (after.stopRequested || after.handle.done())
            Kill(after);
    }
    void Compact()
    {
        if (depth > 0)
            return;
        std::erase_if(entries, [](const Entry& e) { return !e.handle; });
    }

    std::vector<Entry> entries;
    RoutineId nextId = 1;
    int depth = 0;
};

// One start and one stop with `alive` routines waiting. The world is there
// for the waits, which read its clock.
template <class Scheduler>
void StartAndStop(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    SteppedClock clock;
    World world(clock);
    const int alive = static_cast<int>(state.range(0));
    float sink = 0;
    Scheduler scheduler;
    for (int i = 0; i < alive; ++i)
        scheduler.Start(Waiting(sink), ObjectHandle{static_cast<uint32_t>(i + 1), 1});
    const ObjectHandle owner{static_cast<uint32_t>(alive + 1), 1};
    for (auto _ : state) {
        const RoutineId id = scheduler.Start(Waiting(sink), owner);
        scheduler.Stop(id);
    }
    benchmark::DoNotOptimize(sink);
}

void BM_StartStop_Current(benchmark::State& state) { StartAndStop<RoutineScheduler>(state); }
void BM_StartStop_Reference(benchmark::State& state) { StartAndStop<ListScheduler>(state); }
BENCHMARK(BM_StartStop_Current)->ArgName("alive")->RangeMultiplier(10)->Range(100, 100000);
BENCHMARK(BM_StartStop_Reference)->ArgName("alive")->RangeMultiplier(10)->Range(100, 100000);

// `n` owners with a routine each, whose routines are stopped owner by owner,
// as destroying objects one at a time does.
template <class Scheduler>
void StopOwnerByOwner(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    SteppedClock clock;
    World world(clock);
    const int n = static_cast<int>(state.range(0));
    float sink = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scheduler = std::make_unique<Scheduler>();
        for (int i = 0; i < n; ++i)
            scheduler->Start(Waiting(sink), ObjectHandle{static_cast<uint32_t>(i + 1), 1});
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            scheduler->StopAllOf(std::vector<ObjectHandle>{ObjectHandle{static_cast<uint32_t>(i + 1), 1}});
        state.PauseTiming();
        scheduler.reset();
        state.ResumeTiming();
    }
    state.counters["per_owner"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(sink);
}

void BM_StopByOwner_Current(benchmark::State& state) { StopOwnerByOwner<RoutineScheduler>(state); }
void BM_StopByOwner_Reference(benchmark::State& state) { StopOwnerByOwner<ListScheduler>(state); }
BENCHMARK(BM_StopByOwner_Current)->ArgName("owners")->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);
// Quadratic: 100,000 would take minutes.
BENCHMARK(BM_StopByOwner_Reference)->ArgName("owners")->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

// Objects, each with a component running a routine, queued for destruction
// and freed at the end of one frame: the whole world's work, routines and all.
void BM_DestroyBatch(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    const int n = static_cast<int>(state.range(0));
    float sink = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SteppedClock clock;
        auto world = std::make_unique<World>(clock);
        std::vector<SceneObject*> objects;
        for (int i = 0; i < n; ++i) {
            SceneObject* o = world->CreateObject("o");
            o->AddComponent<Host>()->StartRoutine(Waiting(sink));
            objects.push_back(o);
        }
        world->Frame();
        state.ResumeTiming();
        for (SceneObject* o : objects)
            world->Destroy(o);
        world->Frame();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_DestroyBatch)->ArgName("objects")->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);

} // namespace

ENGINE_DEFINE_TYPE(Host, Component) {}

BENCHMARK_MAIN();
