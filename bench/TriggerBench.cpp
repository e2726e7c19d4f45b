// Trigger detection for a field of many colliders at a constant density:
// the system's step (a uniform grid) beside the sort-and-sweep along X it
// replaced, kept here as `SweepReference`, and a brute-force all-pairs check
// of the same boxes, measured in one run; plus the heap allocations a steady
// step makes (expected: none).
//
//   bench_TriggerBench --benchmark_counters_tabular=true
//
// Figures to read: per_collider, flat from 100 to 100,000 colliders for the
// grid. The reference finds the same pairs but stops before the hooks, so
// its figure leaves out what both pay for dispatching.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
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

// A mine field: crystals (solid), zones and bundles (triggers) on a square
// whose side grows with the count, so the density stays the same; each box
// moves a little every step and bounces off the square's edges, so the
// density stays the same while the benchmark runs too.
struct Field {
    SteppedClock clock;
    World world{clock};
    std::vector<BoxCollider*> colliders;
    std::vector<Vec3> positions;
    std::vector<Vec3> drift;
    RandomGenerator rng{11};
    float side = 0;

    explicit Field(int count)
    {
        side = 6.0f * std::sqrt(static_cast<float>(count));
        for (int i = 0; i < count; ++i) {
            SceneObject* o = world.CreateObject("Box");
            auto* c = o->AddComponent<BoxCollider>();
            c->isTrigger = i % 4 == 0;
            c->size = {rng.Range(0.5f, 3.0f), 1.0f, rng.Range(0.5f, 3.0f)};
            positions.push_back({rng.Range(0.0f, side), 0.0f, rng.Range(0.0f, side)});
            o->GetTransform().SetPosition(positions.back());
            colliders.push_back(c);
            drift.push_back({rng.Range(-0.05f, 0.05f), 0.0f, rng.Range(-0.05f, 0.05f)});
        }
        world.Frame(); // first frames run: every collider takes part
    }
    void Move()
    {
        for (size_t i = 0; i < colliders.size(); ++i) {
            Vec3& p = positions[i];
            Vec3& d = drift[i];
            p = p + d;
            if (p.x < 0 || p.x > side)
                d.x = -d.x;
            if (p.z < 0 || p.z > side)
                d.z = -d.z;
            colliders[i]->GetTransform().SetPosition(p);
        }
    }
};

// The broad phase as it was: bounds sorted along X (an insertion sort on the
// order of the step before), then a sweep that filters on Y and Z; the same
// narrow phase, and the pairs merged into the current ones.
class SweepReference {
public:
    explicit SweepReference(const std::vector<BoxCollider*>& colliders) : colliders(colliders)
    {
        for (uint32_t i = 0; i < colliders.size(); ++i)
            order.push_back({0, 0, 0, 0, 0, 0, i, 0});
        boxes.resize(colliders.size());
    }
    size_t Detect()
    {
        constexpr float INF = std::numeric_limits<float>::infinity();
        for (Key& k : order) {
            BoxCollider& c = *colliders[k.proxy];
            Vec3 min, max;
            boxes[k.proxy] = c.WorldBox();
            boxes[k.proxy].Bounds(min, max);
            k = {min.x, max.x, min.y, max.y, min.z, max.z, k.proxy, c.IsTrigger() ? 1u : 0u};
            if (!c.IsActiveAndEnabled())
                k.minX = k.maxX = INF;
        }
        size_t moves = 0;
        const size_t budget = order.size() * 8 + 64;
        for (size_t i = 1; i < order.size(); ++i) {
            if (moves > budget) {
                std::sort(order.begin(), order.end(), [](const Key& x, const Key& y) { return x.minX < y.minX; });
                break;
            }
            const Key key = order[i];
            size_t j = i;
            while (j > 0 && order[j - 1].minX > key.minX) {
                order[j] = order[j - 1];
                --j;
                ++moves;
            }
            order[j] = key;
        }
        found.clear();
        for (size_t i = 0; i < order.size(); ++i) {
            const Key& a = order[i];
            if (!std::isfinite(a.minX))
                break;
            for (size_t j = i + 1; j < order.size(); ++j) {
                const Key& b = order[j];
                if (b.minX > a.maxX)
                    break;
                if (!(a.trigger | b.trigger))
                    continue;
                if (a.minY > b.maxY || b.minY > a.maxY || a.minZ > b.maxZ || b.minZ > a.maxZ)
                    continue;
                if (&colliders[a.proxy]->GetObject() == &colliders[b.proxy]->GetObject())
                    continue;
                if (!Overlaps(boxes[a.proxy], boxes[b.proxy]))
                    continue;
                const uint64_t ka = colliders[a.proxy]->CreationIndex();
                const uint64_t kb = colliders[b.proxy]->CreationIndex();
                found.push_back({std::min(ka, kb), std::max(ka, kb)});
            }
        }
        std::sort(found.begin(), found.end());
        next.clear();
        std::set_union(pairs.begin(), pairs.end(), found.begin(), found.end(), std::back_inserter(next));
        pairs.swap(found);
        return pairs.size();
    }

private:
    struct Key {
        float minX, maxX, minY, maxY, minZ, maxZ;
        uint32_t proxy;
        uint32_t trigger;
    };
    const std::vector<BoxCollider*>& colliders;
    std::vector<Key> order;
    std::vector<OrientedBox> boxes;
    std::vector<std::pair<uint64_t, uint64_t>> found, pairs, next;
};

void PerCollider(benchmark::State& state, size_t colliders)
{
    state.counters["per_collider"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(colliders),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Grid(benchmark::State& state)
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
        state.PauseTiming();
        field.Move();
        state.ResumeTiming();
        triggers.Detect();
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocations.load() - before) / static_cast<double>(steps);
    state.counters["pairs"] = static_cast<double>(triggers.PairCount());
    PerCollider(state, field.colliders.size());
}

void BM_SweepReference(benchmark::State& state)
{
    Field field(static_cast<int>(state.range(0)));
    SweepReference sweep(field.colliders);
    size_t pairs = 0;
    for (int i = 0; i < 5; ++i) {
        field.Move();
        sweep.Detect();
    }
    for (auto _ : state) {
        state.PauseTiming();
        field.Move();
        state.ResumeTiming();
        pairs = sweep.Detect();
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    PerCollider(state, field.colliders.size());
}

void BM_BruteForce(benchmark::State& state)
{
    Field field(static_cast<int>(state.range(0)));
    std::vector<OrientedBox> boxes(field.colliders.size());
    long pairs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field.Move();
        state.ResumeTiming();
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
    PerCollider(state, field.colliders.size());
}

// The whole field destroyed in one frame (a scene unloaded, a field cleared):
// every collider with pairs leaves them at once. The time per collider should
// stay flat as the field grows (it grew with the number of pairs while each
// destroyed collider searched and compacted the whole pair list).
void BM_DestroyField(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto field = std::make_unique<Field>(static_cast<int>(state.range(0)));
        TriggerSystem& triggers = field->world.System<TriggerSystem>();
        for (int i = 0; i < 3; ++i) {
            field->Move();
            triggers.Detect();
        }
        state.counters["pairs"] = static_cast<double>(triggers.PairCount());
        state.ResumeTiming();
        for (BoxCollider* c : field->colliders)
            field->world.Destroy(&c->GetObject());
        field->world.Frame(); // one batch at the end of the frame
        state.PauseTiming();
        field.reset();
        state.ResumeTiming();
    }
    PerCollider(state, static_cast<size_t>(state.range(0)));
}

} // namespace

BENCHMARK(BM_Grid)->ArgName("colliders")->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepReference)->ArgName("colliders")->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DestroyField)
    ->ArgName("colliders")
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BruteForce)->ArgName("colliders")->RangeMultiplier(10)->Range(100, 1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
