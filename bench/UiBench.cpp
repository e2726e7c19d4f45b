// The UI's cost for a screen of 50 text labels on one canvas.
//
// Figures to read, all in one run:
// - BM_UiSteadyFrame: layout and quads of a frame in which nothing changed
//   (the text layout is cached); allocations_per_frame should be 0;
// - BM_UiTextChangedFrame: the same frame with every label's text changed,
//   so every label parses its tags and lays its text out again;
// - BM_UiLayoutOnly: the rectangles and placements alone, no graphics;
// the ratio text-changed / steady is the price of shaping, steady /
// layout-only the price of building the quads.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/EngineModule.h"
#include "engine/camera/Screen.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystem.h"

#include "AllocationCounter.h"

using namespace engine;

namespace {

struct Screen50 {
    SteppedClock clock;
    World world{clock};
    std::vector<TextLabel*> labels;

    explicit Screen50(bool withText)
    {
        Screen::SetSize(720, 1280);
        SceneObject* root = world.CreateObject("Canvas");
        root->AddComponent<Canvas>();
        root->AddComponent<RectTransform>();
        for (int i = 0; i < 50; ++i) {
            SceneObject* o = world.CreateObject("Label");
            o->GetTransform().SetParent(&root->GetTransform(), false);
            auto* rt = o->AddComponent<RectTransform>();
            rt->anchorMin = {0, 1};
            rt->anchorMax = {1, 1};
            rt->sizeDelta = {-40, 24};
            rt->anchoredPosition = {0, -20.0f - 25.0f * static_cast<float>(i)};
            if (!withText)
                continue;
            auto* label = o->AddComponent<TextLabel>();
            label->fontSize = 20;
            label->text = "Crystal <b>" + std::to_string(i) + "</b> sells for <color=#FFC93C>" +
                          std::to_string(i * 15) + "</color> coins";
            labels.push_back(label);
        }
        UiSystem::Of(world).Layout();
    }
};

void BM_UiSteadyFrame(benchmark::State& state)
{
    Screen50 s(true);
    UiSystem& ui = UiSystem::Of(s.world);
    ui.Layout();
    allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        ui.Layout();
        benchmark::DoNotOptimize(ui.Mesh().vertices.data());
        ++frames;
    }
    state.counters["allocations_per_frame"] = static_cast<double>(allocations.load()) / static_cast<double>(frames);
    state.counters["quads"] = ui.Mesh().QuadCount();
}

void BM_UiTextChangedFrame(benchmark::State& state)
{
    Screen50 s(true);
    UiSystem& ui = UiSystem::Of(s.world);
    int n = 0;
    std::vector<std::string> texts[2];
    for (int k = 0; k < 2; ++k)
        for (TextLabel* l : s.labels)
            texts[k].push_back(l->text + (k ? "!" : "?"));
    for (auto _ : state) {
        const int k = n++ & 1;
        for (size_t i = 0; i < s.labels.size(); ++i)
            s.labels[i]->text = texts[k][i];
        ui.Layout();
        benchmark::DoNotOptimize(ui.Mesh().vertices.data());
    }
}

void BM_UiLayoutOnly(benchmark::State& state)
{
    Screen50 s(false);
    UiSystem& ui = UiSystem::Of(s.world);
    for (auto _ : state) {
        ui.Layout();
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_UiLayoutOnly);
BENCHMARK(BM_UiSteadyFrame);
BENCHMARK(BM_UiTextChangedFrame);

int main(int argc, char** argv)
{
    RegisterEngineTypes();
    MemoryLogSink quiet;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
