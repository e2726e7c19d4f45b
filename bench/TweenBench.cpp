// Position tweens of 1 s with an out-quad ease, stepped through 60 frames of
// 1/60 s, on our tween engine and on tweeny (a general-purpose tweening
// library) side by side, for 10,000 and 100,000 tweens. Both write every
// value into a scene object's transform. The figures to read:
//   ns per tween update = (time of the 60 frames) / (N * 60), printed at the
//   end with the ratio tweeny / ours;
//   allocs/frame = heap allocations during the 60 frames, once the tweens exist.
// BM_Floor only checks each target's handle and writes its position: what
// any engine that checks its targets each step pays, tweens aside.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <tweeny/tweeny.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

#include "AllocationCounter.h"

using namespace engine;

namespace {

constexpr int FRAMES = 60;

// A world with N objects spread on a line; each tween moves its object 10 units.
struct Scene {
    SteppedClock clock{1.0 / 60.0};
    World world{clock};
    std::vector<SceneObject*> objects;

    explicit Scene(int n)
    {
        objects.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            objects.push_back(world.CreateObject("Tweened"));
    }
    void Reset()
    {
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i]->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
    }
    static Vec3 Target(size_t i) { return {static_cast<float>(i) + 10.0f, 5.0f, -2.0f}; }
};

void Report(benchmark::State& state, long allocs)
{
    const double updates = static_cast<double>(state.range(0)) * FRAMES;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(updates));
    state.counters["allocs/frame"] =
        static_cast<double>(allocs) / (static_cast<double>(state.iterations()) * FRAMES);
}

void BM_Ours(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Reset();
        for (size_t i = 0; i < scene.objects.size(); ++i)
            Tweens::Move(scene.objects[i]->GetTransform(), Scene::Target(i), 1.0f).SetEase(Ease::OutQuad);
        allocations = 0;
        counting = true;
        state.ResumeTiming();

        for (int f = 0; f < FRAMES; ++f)
            scene.world.Frame();

        state.PauseTiming();
        counting = false;
        allocs += allocations.load();
        if (Tweens::System().ActiveCount() != 0)
            state.SkipWithError("tweens did not end on frame 60");
        state.ResumeTiming();
    }
    Report(state, allocs);
}

void BM_Tweeny(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    std::vector<Transform*> transforms;
    for (SceneObject* o : scene.objects)
        transforms.push_back(&o->GetTransform());
    using PositionTween = tweeny::tween<float, float, float>;
    std::vector<PositionTween> tweens;
    tweens.reserve(static_cast<size_t>(n));
    long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Reset();
        tweens.clear();
        for (size_t i = 0; i < transforms.size(); ++i) {
            const Vec3 from = transforms[i]->Position();
            const Vec3 to = Scene::Target(i);
            tweens.push_back(
                tweeny::from(from.x, from.y, from.z).to(to.x, to.y, to.z).during(1000).via(tweeny::easing::quadraticOut));
        }
        allocations = 0;
        counting = true;
        state.ResumeTiming();

        // The same frame of the same length: a step of 1/60 of the tween's progress.
        for (int f = 0; f < FRAMES; ++f) {
            for (size_t i = 0; i < tweens.size(); ++i) {
                const auto& v = tweens[i].step(1.0f / FRAMES);
                transforms[i]->SetPosition({v[0], v[1], v[2]});
            }
        }

        state.PauseTiming();
        counting = false;
        allocs += allocations.load();
        if (!Near(transforms.back()->Position(), Scene::Target(transforms.size() - 1), 1e-3f))
            state.SkipWithError("tweeny did not reach the end on frame 60");
        state.ResumeTiming();
    }
    Report(state, allocs);
}

// The floor under any tween engine here: check each target's handle and write
// its position, with no tween at all.
void BM_Floor(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    std::vector<ObjectHandle> handles;
    for (SceneObject* o : scene.objects)
        handles.push_back(o->Handle());
    for (auto _ : state) {
        for (int f = 0; f < FRAMES; ++f)
            for (size_t i = 0; i < handles.size(); ++i)
                if (auto* o = static_cast<SceneObject*>(Object::Resolve(handles[i])))
                    o->GetTransform().SetPosition({static_cast<float>(f), static_cast<float>(i), 0});
        benchmark::ClobberMemory();
    }
    Report(state, 0);
}

BENCHMARK(BM_Ours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tweeny)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Prints, after the table, ns per tween update of each and the ratio. With
// repetitions the median stands for each group: on a shared machine a burst
// of other work lands on a few runs, and the median leaves those out.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate;
            if (median && run.aggregate_name != "median")
                continue;
            const std::string& who = run.run_name.function_name;
            const std::string& n = run.run_name.args;
            if (!median && fromMedian[n][who])
                continue;
            const double seconds = run.GetAdjustedRealTime() * 1e-3; // unit is milliseconds
            nsPerUpdate[n][who] = seconds * 1e9 / (std::stod(n) * FRAMES);
            fromMedian[n][who] = median;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [n, byWho] : nsPerUpdate) {
            const auto ours = byWho.find("BM_Ours");
            const auto peer = byWho.find("BM_Tweeny");
            const auto floor = byWho.find("BM_Floor");
            if (ours == byWho.end() || peer == byWho.end())
                continue;
            std::printf("%s tweens: ours %.2f ns per update, tweeny %.2f ns per update, tweeny/ours %.1fx", n.c_str(),
                        ours->second, peer->second, peer->second / ours->second);
            if (floor != byWho.end())
                std::printf(" (floor: handle check and write alone %.2f ns)", floor->second);
            std::printf("\n");
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> nsPerUpdate;
    std::map<std::string, std::map<std::string, bool>> fromMedian;
};

} // namespace

// Unless the command line says otherwise: five runs of each, in a shuffled
// order, so that ours and the peer share whatever else the machine is doing.
int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_display_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions.data(), interleave.data(), aggregates.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
