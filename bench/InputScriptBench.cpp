// Reading input scripts: the time per line stays flat as scripts grow (a
// script that holds many targets at once took time in the square of its
// length before), and what a read script keeps is a small multiple of its
// text. Run: build/bench/bench_InputScriptBench
//
// Counters: "kept/text" is the bytes the events and targets take over the
// bytes of the text.

#include <benchmark/benchmark.h>

#include <string>

#include "InputScript.h"

namespace {

// A tap of one key every frame, as a recorded run would have.
std::string Taps(long lines)
{
    std::string text;
    for (long i = 0; i < lines; ++i)
        text += std::to_string(i) + "f tap key A\n";
    return text;
}

// Presses of distinct screen points that stay held, each line one more.
std::string HeldPoints(long lines)
{
    std::string text;
    for (long i = 0; i < lines; ++i)
        text += "0 press point " + std::to_string(i % 1000) + " " + std::to_string(i / 1000) + "\n";
    return text;
}

void Read(benchmark::State& state, std::string (*make)(long))
{
    const std::string text = make(state.range(0));
    InputScript script;
    InputScriptError error;
    for (auto _ : state) {
        if (!ParseInputScript(text, script, error))
            state.SkipWithError(error.Message("bench").c_str());
        benchmark::DoNotOptimize(script.events.data());
    }
    const double kept = static_cast<double>(script.events.capacity() * sizeof(InputEvent) +
                                            script.targets.capacity() * sizeof(InputTargetSpec));
    state.counters["kept/text"] = kept / static_cast<double>(text.size());
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadTaps(benchmark::State& state) { Read(state, Taps); }
void BM_ReadHeldPoints(benchmark::State& state) { Read(state, HeldPoints); }

} // namespace

BENCHMARK(BM_ReadTaps)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ReadHeldPoints)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
