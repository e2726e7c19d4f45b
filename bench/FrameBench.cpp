// The per-frame step of many components, the heap allocations of a steady
// frame, destroying many objects in one frame, and unsubscribing many
// subscriptions one by one. The figures to read are ns
// per component step, (time per frame) / N, and ns per destroyed object, which
// stays flat from 1,000 to 10,000 objects when a batch costs one sweep.

#include <benchmark/benchmark.h>


#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include "AllocationCounter.h"

using namespace engine;

namespace {

class Ticker : public Component {
    ENGINE_OBJECT(Ticker)
public:
    void OnFrame() override { value += 1.0f; }
    void OnPhysicsStep() override { value += 0.5f; }
    float value = 0;
};

// One routine waiting on time per object, as a steady game frame has.
Routine Waiting(float& sink)
{
    for (;;) {
        co_await WaitSeconds{0.5f};
        sink += 1.0f;
    }
}

} // namespace

ENGINE_DEFINE_TYPE(Ticker, Component) {}

// Only the per-frame step: the world's walk over live components.
static void BM_PerFrameStep(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    SteppedClock clock;
    World world(clock);
    world.time.fixedDeltaTime = 1000.0f; // no physics steps: measure the frame walk
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        world.CreateObject("t")->AddComponent<Ticker>();
    world.Frame(); // first-frame steps
    for (auto _ : state)
        world.Frame();
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PerFrameStep)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole steady frame with physics steps and waiting routines: no heap allocation.
static void BM_SteadyFrameAllocations(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    SteppedClock clock;
    World world(clock);
    float sink = 0;
    for (int i = 0; i < 1000; ++i) {
        auto* t = world.CreateObject("t")->AddComponent<Ticker>();
        t->StartRoutine(Waiting(sink));
    }
    for (int i = 0; i < 120; ++i)
        world.Frame(); // warm up: routines settle into their waits
    long frames = 0;
    allocations = 0;
    counting = true;
    for (auto _ : state) {
        world.Frame();
        ++frames;
    }
    counting = false;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations.load()) / static_cast<double>(frames);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

// N objects queued for destruction, freed at the end of one frame; then the
// world itself goes with N more objects in it. The second argument gives
// each component a waiting routine, which goes with it.
static void BM_DestroyMany(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    const int n = static_cast<int>(state.range(0));
    const bool withRoutines = state.range(1) != 0;
    float sink = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SteppedClock clock;
        auto world = std::make_unique<World>(clock);
        std::vector<SceneObject*> doomed;
        for (int i = 0; i < 2 * n; ++i) {
            SceneObject* o = world->CreateObject("d");
            auto* t = o->AddComponent<Ticker>();
            if (withRoutines)
                t->StartRoutine(Waiting(sink));
            if (i % 2 == 0)
                doomed.push_back(o);
        }
        state.ResumeTiming();
        for (SceneObject* o : doomed)
            world->Destroy(o);
        world->Frame();
        world.reset();
    }
    state.counters["ns_per_object"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 2 * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_DestroyMany)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);

// n subscriptions to one event, unsubscribed one call at a time, first
// first: the time per unsubscription must stay flat from 1,000 to 100,000.
static void BM_UnsubscribeEach(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<SubscriptionId> ids(static_cast<size_t>(n));
    int sink = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Event<int> e;
        for (auto& id : ids)
            id = e.Subscribe([&sink](int v) { sink += v; });
        state.ResumeTiming();
        for (const SubscriptionId id : ids)
            e.Unsubscribe(id);
        benchmark::DoNotOptimize(e.Count());
    }
    state.SetComplexityN(n);
    state.counters["ns_per_unsubscribe"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_UnsubscribeEach)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
