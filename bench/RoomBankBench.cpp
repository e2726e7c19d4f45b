// Lists made and dropped again and again, as play makes them (a new object's
// children, a path's points, a sequence's items): filled from empty to n
// items one push at a time, then dropped. Side by side in one run: a plain
// vector each time, and one whose storage comes from, and goes back to, a
// RoomBank. `allocations_per_list` is what reaches the allocator.

#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "engine/core/RoomBank.h"

namespace {

struct Item {
    float x, y, z;
};

void BM_ListFromTheAllocator(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const long before = allocations.load();
    for (auto _ : state) {
        std::vector<Item> list;
        for (size_t i = 0; i < n; ++i)
            list.push_back({static_cast<float>(i), 0, 0});
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["allocations_per_list"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_ListFromTheBank(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    engine::RoomBank<Item> bank(64);
    bank.Fill(4, n); // as a world's start fills its banks
    const long before = allocations.load();
    for (auto _ : state) {
        std::vector<Item> list;
        for (size_t i = 0; i < n; ++i) {
            bank.GrowForOne(list);
            list.push_back({static_cast<float>(i), 0, 0});
        }
        benchmark::DoNotOptimize(list.data());
        bank.Give(list);
    }
    state.counters["allocations_per_list"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_ListFromTheAllocator)->Arg(2)->Arg(5)->Arg(16)->Arg(100);
BENCHMARK(BM_ListFromTheBank)->Arg(2)->Arg(5)->Arg(16)->Arg(100);

BENCHMARK_MAIN();
