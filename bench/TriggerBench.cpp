// Trigger detection for a scene of many colliders: our sort-and-sweep step
// beside a brute-force all-pairs check of the same boxes, measured in one run,
// plus the heap allocations a steady step makes (expected: none).
//
//   bench_TriggerBench --benchmark_counters_tabular=true


#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/TriggerSystem.h"

#include "AllocationCounter.h"

using namespace engine;

namespace {

// A mine field: crystals (solid), zones and bundles (triggers) spread over a
// square, each moving a little every step.
struct Field {
    SteppedClock clock;
    World world{clock};
    std::vector<BoxCollider*> colliders;
    std::vector<Vec3> drift;
    RandomGenerator rng{11};
    int touching = 0;

    explicit Field(int count)
    {
        const float side = 6.0f * std::sqrt(static_cast<float>(count));
        for (int i = 0; i < count; ++i) {
            SceneObject* o = world.CreateObject("Box");
            auto* c = o->AddComponent<BoxCollider>();
            c->isTrigger = i % 4 == 0;
            c->size = {rng.Range(0.5f, 3.0f), 1.0f, rng.Range(0.5f, 3.0f)};
            o->GetTransform().SetPosition({rng.Range(0.0f, side), 0.0f, rng.Range(0.0f, side)});
            colliders.push_back(c);
            drift.push_back({rng.Range(-0.05f, 0.05f), 0.0f, rng.Range(-0.05f, 0.05f)});
        }
        world.Frame(); // first frames run: every collider takes part
    }
    void Move()
    {
        for (size_t i = 0; i < colliders.size(); ++i)
            colliders[i]->GetTransform().Translate(drift[i]);
    }
};

void BM_SortAndSweep(benchmark::State& state)
{
    Field field(static_cast<int>(state.range(0)));
    TriggerSystem& triggers = field.world.System<TriggerSystem>();
    for (int i = 0; i < 5; ++i) { // warm the buffers
        field.Move();
        triggers.Detect();
    }
    const long before = allocations.load();
    long steps = 0;
    for (auto _ : state) {
        field.Move();
        triggers.Detect();
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocations.load() - before) / static_cast<double>(steps);
    state.counters["pairs"] = static_cast<double>(triggers.PairCount());
}

void BM_BruteForce(benchmark::State& state)
{
    Field field(static_cast<int>(state.range(0)));
    std::vector<OrientedBox> boxes(field.colliders.size());
    long pairs = 0;
    for (auto _ : state) {
        field.Move();
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i] = field.colliders[i]->WorldBox();
        pairs = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if ((field.colliders[i]->isTrigger || field.colliders[j]->isTrigger) && Overlaps(boxes[i], boxes[j]))
                    ++pairs;
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["pairs"] = static_cast<double>(pairs);
}

} // namespace

BENCHMARK(BM_SortAndSweep)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForce)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
