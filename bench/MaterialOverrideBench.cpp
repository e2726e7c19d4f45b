// The cost of one per-object colour change through UnifiedRenderer, which
// rebuilds every block from its whole list, against filling one property block
// by hand and handing it to the renderer. Read the ratio TrySetColor / DirectBlock
// for each shape (entries x slots), and the heap allocations per change.
//
// A crystal landing on the stack is the {1 entry, 1 slot} case; the tutorial
// arrow is {1 entry, all slots}.

#include <benchmark/benchmark.h>


#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/rendering/UnifiedRenderer.h"

#include "AllocationCounter.h"

using namespace engine;

namespace {

struct GemScene {
    explicit GemScene(int slots)
    {
        Log::SetConsoleEnabled(false);
        materials.resize(static_cast<size_t>(slots));
        std::vector<Material*> shared;
        for (auto& m : materials) {
            m = std::make_unique<Material>();
            m->SetColor("_BaseColor", Color::White());
            shared.push_back(m.get());
        }
        SceneObject* gem = world.CreateObject("Gem");
        renderer = gem->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterials(shared);
        unified = gem->AddComponent<UnifiedRenderer>();
    }

    SteppedClock clock;
    World world{clock};
    std::vector<std::unique_ptr<Material>> materials;
    MeshRenderer* renderer = nullptr;
    UnifiedRenderer* unified = nullptr;
};

void Report(benchmark::State& state, long allocs)
{
    state.counters["allocs/change"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}

// range(0): entries, range(1): slots. The changed entry is the last one.
void TrySetColor(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const int slots = static_cast<int>(state.range(1));
    GemScene scene(slots);
    for (int i = 1; i < entries; ++i)
        scene.unified->AddProperty("_Extra" + std::to_string(i), 0.5f, i % slots);
    scene.unified->TrySetPropertyValue("_BaseColor", Color::Black(), slots == 1 ? 0 : -1);
    float t = 0;
    allocations = 0;
    counting = true;
    for (auto _ : state) {
        t += 0.001f;
        benchmark::DoNotOptimize(
            scene.unified->TrySetPropertyValue("_BaseColor", Color(t, 0.5f, 0.5f), slots == 1 ? 0 : -1));
    }
    counting = false;
    Report(state, allocations);
}

// The same values written straight into blocks, one per slot.
void DirectBlock(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const int slots = static_cast<int>(state.range(1));
    GemScene scene(slots);
    std::vector<int> extraIds;
    for (int i = 1; i < entries; ++i)
        extraIds.push_back(ShaderProperty::PropertyToId("_Extra" + std::to_string(i)));
    const int baseColor = ShaderProperty::PropertyToId("_BaseColor");
    std::vector<MaterialPropertyBlock> blocks(static_cast<size_t>(slots));
    float t = 0;
    allocations = 0;
    counting = true;
    for (auto _ : state) {
        t += 0.001f;
        for (int s = 0; s < slots; ++s) {
            MaterialPropertyBlock& block = blocks[static_cast<size_t>(s)];
            block.Clear();
            for (size_t i = 0; i < extraIds.size(); ++i)
                if (static_cast<int>(i + 1) % slots == s)
                    block.SetFloat(extraIds[i], 0.5f);
            block.SetColor(baseColor, Color(t, 0.5f, 0.5f));
            scene.renderer->SetPropertyBlock(block, s);
        }
    }
    counting = false;
    Report(state, allocations);
}

void Shapes(benchmark::internal::Benchmark* b)
{
    b->Args({1, 1})->Args({1, 3})->Args({8, 3})->Args({32, 4});
}

BENCHMARK(TrySetColor)->Apply(Shapes);
BENCHMARK(DirectBlock)->Apply(Shapes);

} // namespace

BENCHMARK_MAIN();
