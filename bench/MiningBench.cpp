// The mine zone's choice of crystal, and the heap allocations of a steady
// frame of mining and of unloading.
//
// Figures to read: the time per choice at 100 to 100,000 crystals (the zone
// chooses at every physics step while the miner stands in it), the rule
// alone and the full sort it replaced beside it (current=0), and
// allocations_per_frame of the two steady frames (0 expected).

#include <benchmark/benchmark.h>


#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/EngineModule.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "game/GameModule.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/economy/ChangingArea.h"
#include "game/economy/Stacking.h"
#include "game/mining/Gem.h"
#include "game/mining/MineManager.h"
#include "game/mining/MineRules.h"
#include "game/mining/Mineral.h"
#include "game/mining/PlayerController.h"

#include "AllocationCounter.h"

using namespace engine;

namespace {

std::vector<Vec3> RandomField(int n)
{
    RandomGenerator random(42);
    std::vector<Vec3> positions;
    positions.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        positions.push_back({random.Range(-20.0f, 20.0f), random.Range(0.0f, 1.0f), random.Range(-20.0f, 20.0f)});
    return positions;
}

// The sort as it was: a full sort at every step, whatever the input.
void ReferenceSortByDistance(Vec3 from, const std::vector<Vec3>& positions, std::vector<MineRules::DistanceKey>& keys)
{
    keys.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        keys[i] = {Vec3::Distance(from, positions[i]), static_cast<int>(i)};
    std::sort(keys.begin(), keys.end(), [](const MineRules::DistanceKey& a, const MineRules::DistanceKey& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.index < b.index);
    });
}

// The rule alone, as the zone runs it step after step: sort by distance, keep
// the sorted list, pick the first crystal in reach, while the miner creeps
// or stands (creeping=0: the zone only chooses while he stands still, so the
// list from the step before is sorted; creeping=1: he creeps 0.01 a step, so
// it is nearly sorted). `current` picks the sort: 0 the full sort it
// replaced, 1 the one in use.
void BM_ChooseClosestRule(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool creeping = state.range(1) != 0;
    const bool current = state.range(2) != 0;
    std::vector<Vec3> positions = RandomField(n);
    std::vector<Vec3> next(positions.size());
    std::vector<MineRules::DistanceKey> keys;
    std::vector<MineRules::Candidate> sorted(static_cast<size_t>(n));
    Vec3 miner{0, 0, 0};
    for (auto _ : state) {
        if (current)
            MineRules::SortByDistance(miner, positions, keys);
        else
            ReferenceSortByDistance(miner, positions, keys);
        for (size_t i = 0; i < keys.size(); ++i) {
            next[i] = positions[static_cast<size_t>(keys[i].index)];
            sorted[i].position = next[i];
        }
        positions.swap(next);
        benchmark::DoNotOptimize(
            MineRules::ChooseClosest(miner, sorted, 1.5f, 1.5f, false, PickaxeTypes::Pickaxe::Stone));
        if (creeping)
            miner.x = miner.x > 1.0f ? -1.0f : miner.x + 0.01f; // the order shifts a little
    }
    state.counters["per_crystal"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChooseClosestRule)
    ->ArgNames({"crystals", "creeping", "current"})
    ->ArgsProduct({{100, 1000, 10000, 100000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A miner, a zone with `crystals` crystals around him, a stack and (when
// asked) a selling area, built in code on a stepped clock.
struct MineWorld {
    SteppedClock clock;
    World world{clock};
    Mineral mineral;
    PlayerController* miner = nullptr;
    Stacking* stack = nullptr;
    MineManager* zone = nullptr;

    explicit MineWorld(int crystals, float miningTime)
    {
        SceneObject* registry = world.CreateObject("-DependencyManager", world.PersistentScene());
        registry->AddComponent<Korvo::DependencyManager>()->BecomeInstance();

        SceneObject* player = world.CreateObject("Miner");
        player->SetTag("Player");
        player->AddComponent<BoxCollider>()->size = {1, 2, 1};
        miner = player->AddComponent<PlayerController>();
        miner->miningTime = miningTime;
        stack = player->AddComponent<Stacking>();
        stack->gemLimit = 1000000;
        SceneObject* point = world.CreateObject("StackPoint");
        point->GetTransform().SetParent(&player->GetTransform(), false);
        stack->stackingPoint = point;

        SceneObject* mine = world.CreateObject("Mine");
        auto* volume = mine->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        volume->size = {60, 10, 60};
        zone = mine->AddComponent<MineManager>();
        for (const Vec3& p : RandomField(crystals)) {
            SceneObject* o = world.CreateObject("Crystal");
            o->GetTransform().SetPosition(p);
            Gem* g = o->AddComponent<Gem>();
            g->mineral = &mineral;
            g->tweenTime = 1e6f;
            zone->gems.push_back(g);
        }
        // Keep a crystal in reach, so that a swing starts.
        if (!zone->gems.empty())
            zone->gems.front()->GetTransform().SetPosition({0.5f, 0, 0.5f});
    }
};

// The zone's choice, one physics step's worth, with the miner standing in a
// zone of `crystals`. `change` is what happens between two steps: 0 nothing
// (the usual step: nothing in the zone moves while he mines), 1 one crystal
// moves a little (every position is read again), 2 one crystal is taken off
// the list and put back at its end (the list is lined up again).
void BM_ZoneChoice(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    MineWorld mine(static_cast<int>(state.range(0)), 1e6f);
    const int change = static_cast<int>(state.range(1));
    std::vector<Ref<Gem>>& gems = mine.zone->gems;
    float wobble = 0.001f;
    for (auto _ : state) {
        if (change == 1 && !gems.empty()) {
            Transform& t = gems.back()->GetTransform();
            t.SetPosition(t.Position() + Vec3{wobble, 0, 0});
            wobble = -wobble;
        } else if (change == 2 && gems.size() > 1) {
            const Ref<Gem> taken = gems[gems.size() / 2];
            gems.erase(gems.begin() + static_cast<std::ptrdiff_t>(gems.size() / 2));
            gems.push_back(taken);
        }
        benchmark::DoNotOptimize(mine.zone->GetClosestGem(*mine.miner));
    }
    state.counters["per_crystal"] = benchmark::Counter(static_cast<double>(state.range(0)) *
                                                           static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ZoneChoice)
    ->ArgNames({"crystals", "change"})
    ->ArgsProduct({{100, 1000, 10000, 100000}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// Setting the zone up: every crystal's dependency fields are filled on its
// first enable, one subscription each. The time per crystal should stay flat
// from 1,000 to 100,000 (it grew with the count while each subscription
// counted the ones before it).
void BM_ZoneSetup(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    const int crystals = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto mine = std::make_unique<MineWorld>(crystals, 1e6f);
        mine->world.Frame();
        benchmark::DoNotOptimize(mine->zone);
        state.PauseTiming(); // tearing the world down is not setting it up
        mine.reset();
        state.ResumeTiming();
    }
    state.counters["per_crystal"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * crystals,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ZoneSetup)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Steps the world once an iteration and reports the heap allocations per frame.
void MeasureFrameAllocations(benchmark::State& state, World& world)
{
    long frames = 0;
    allocations = 0;
    counting = true;
    for (auto _ : state) {
        world.Frame();
        ++frames;
    }
    counting = false;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations.load()) / static_cast<double>(frames);
}

// Frames while a swing runs: the zone re-sorts its list at every physics step.
void BM_SteadyMiningFrameAllocations(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    MineWorld mine(1000, 1e6f); // a swing that never ends
    for (int i = 0; i < 10; ++i)
        mine.world.Frame();
    if (!mine.miner->isMining)
        state.SkipWithError("the swing did not start");
    MeasureFrameAllocations(state, mine.world);
}
BENCHMARK(BM_SteadyMiningFrameAllocations)->Unit(benchmark::kMicrosecond);

// Frames while a crystal jumps into the cart: the area's stay step and the jump.
void BM_SteadyUnloadFrameAllocations(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    MineWorld mine(0, 0.5f);
    SceneObject* sell = mine.world.CreateObject("Sell");
    auto* volume = sell->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    volume->size = {10, 10, 10};
    auto* area = sell->AddComponent<ChangingArea>();
    SceneObject* cart = mine.world.CreateObject("CartLoad");
    cart->GetTransform().SetPosition({0, 0, 4});
    area->gemParent = cart;
    area->gemEntryPos.push_back(cart);
    for (int i = 0; i < 20; ++i) {
        SceneObject* o = mine.world.CreateObject("Stacked");
        Gem* g = o->AddComponent<Gem>();
        g->mineral = &mine.mineral;
        g->tweenTime = 1e6f; // a jump that never lands
        mine.stack->gemList.push_back(g);
    }
    mine.stack->stackCount = 20;
    for (int i = 0; i < 10; ++i)
        mine.world.Frame();
    if (!area->curGem)
        state.SkipWithError("the unload did not start");
    MeasureFrameAllocations(state, mine.world);
}
BENCHMARK(BM_SteadyUnloadFrameAllocations)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterEngineTypes();
    RegisterGameTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
