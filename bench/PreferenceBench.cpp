// One committed preference write: what a coin pickup costs the frame that
// stores the new balance. Each benchmark times 1,000 single writes one by one
// and reports their median and worst, next to the same write into a store in
// memory (no disk at all) and a read, measured in the same run; `frame_share`
// is the median against one 60 Hz frame.
//
//   build-prefs/bench/bench_PreferenceBench

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/persist/PreferenceStore.h"

namespace {

constexpr int WRITES = 1000;
constexpr double FRAME_SECONDS = 1.0 / 60.0;

struct TempFolder {
    TempFolder()
    {
        char pattern[] = "/tmp/prefs-bench-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

template <class Op>
void TimeEach(benchmark::State& state, Op&& op)
{
    std::vector<double> seconds;
    seconds.reserve(WRITES);
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        op(i++);
        const auto end = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(s);
        seconds.push_back(s);
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    state.counters["median_us"] = median * 1e6;
    state.counters["worst_us"] = seconds.back() * 1e6;
    state.counters["frame_share"] = median / FRAME_SECONDS;
}

void CommittedWrite(benchmark::State& state)
{
    engine::Log::SetConsoleEnabled(false);
    TempFolder folder;
    engine::PreferenceStore store;
    if (store.Open(folder.path / "prefs.db") != engine::PreferenceOpen::Opened) {
        state.SkipWithError("the store could not be opened on disk");
        return;
    }
    TimeEach(state, [&](int i) { store.SetInt("CurrentMoney", i); });
}

void MemoryWrite(benchmark::State& state)
{
    engine::Log::SetConsoleEnabled(false);
    engine::PreferenceStore store;
    // A path that cannot be a folder gives the in-memory store.
    TempFolder folder;
    const auto blocker = folder.path / "blocker";
    FILE* f = fopen(blocker.c_str(), "w");
    if (f)
        fclose(f);
    store.Open(blocker / "prefs.db");
    TimeEach(state, [&](int i) { store.SetInt("CurrentMoney", i); });
}

void Read(benchmark::State& state)
{
    engine::Log::SetConsoleEnabled(false);
    TempFolder folder;
    engine::PreferenceStore store;
    store.Open(folder.path / "prefs.db");
    store.SetInt("CurrentMoney", 1);
    TimeEach(state, [&](int) { benchmark::DoNotOptimize(store.GetInt("CurrentMoney", 0)); });
}

} // namespace

BENCHMARK(CommittedWrite)->Iterations(WRITES)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(MemoryWrite)->Iterations(WRITES)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Read)->Iterations(WRITES)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
