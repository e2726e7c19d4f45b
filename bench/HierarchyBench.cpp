// Deep hierarchies and long build lists: building a parent chain, destroying
// it, destroying many objects one call at a time, taking many children of
// one parent away one at a time, and filling the build's scene list, each at
// three sizes. The time per
// element stays flat from 1,000 to 100,000 when the cost is linear; the
// fitted complexity is printed beside the runs.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/BuildSceneList.h"

using namespace engine;

namespace {

class Stepper : public Component {
    ENGINE_OBJECT(Stepper)
public:
    void OnFrame() override { value += 1.0f; }
    void OnLateFrame() override { value -= 0.5f; }
    float value = 0;
};

} // namespace

ENGINE_DEFINE_TYPE(Stepper, Component) {}

namespace {

void BuildAndDestroyChain(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    SteppedClock clock;
    World world(clock);
    for (auto _ : state) {
        SceneObject* root = world.CreateObject("Link");
        Transform* last = &root->GetTransform();
        for (int i = 1; i < depth; ++i) {
            SceneObject* o = world.CreateObject("Link");
            o->GetTransform().SetParent(last, false);
            last = &o->GetTransform();
        }
        world.DestroyImmediate(root);
    }
    state.SetComplexityN(depth);
    state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BuildAndDestroyChain)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);

// A tool or a test clearing a world by hand: n root objects, each with a
// component in the step lists, destroyed by n separate DestroyImmediate calls
// outside any frame. Each call is a batch of its own, so the cost per object
// must not grow with the objects still alive.
void DestroyEachImmediate(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    const int count = static_cast<int>(state.range(0));
    SteppedClock clock;
    World world(clock);
    std::vector<SceneObject*> objects;
    objects.reserve(static_cast<size_t>(count));
    for (auto _ : state) {
        state.PauseTiming();
        objects.clear();
        for (int i = 0; i < count; ++i) {
            SceneObject* o = world.CreateObject("Item");
            o->AddComponent<Stepper>();
            objects.push_back(o);
        }
        world.Frame(); // first-frame steps: every component is in its step lists
        state.ResumeTiming();
        for (SceneObject* o : objects)
            world.DestroyImmediate(o);
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(DestroyEachImmediate)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);

// One parent with n children, taken away one call at a time, first child
// first (the order a list of them is usually walked in): destroyed
// (destroy=1) or moved under another parent (destroy=0). Each child's
// removal must cost the same however many siblings it has.
void RemoveChildrenOneByOne(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    const int count = static_cast<int>(state.range(0));
    const bool destroy = state.range(1) != 0;
    SteppedClock clock;
    World world(clock);
    std::vector<SceneObject*> children;
    children.reserve(static_cast<size_t>(count));
    for (auto _ : state) {
        state.PauseTiming();
        SceneObject* parent = world.CreateObject("Parent");
        SceneObject* other = world.CreateObject("Other");
        children.clear();
        for (int i = 0; i < count; ++i) {
            SceneObject* o = world.CreateObject("Child");
            o->GetTransform().SetParent(&parent->GetTransform(), false);
            children.push_back(o);
        }
        state.ResumeTiming();
        for (SceneObject* o : children) {
            if (destroy)
                world.DestroyImmediate(o);
            else
                o->GetTransform().SetParent(&other->GetTransform(), false);
        }
        state.PauseTiming();
        world.DestroyImmediate(parent);
        world.DestroyImmediate(other);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(RemoveChildrenOneByOne)
    ->ArgNames({"children", "destroy"})
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void FillBuildList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("Scene" + std::to_string(i));
    for (auto _ : state) {
        BuildSceneList list;
        for (const std::string& name : names)
            list.Add(name, "scenes/" + name + ".json");
        benchmark::DoNotOptimize(list.IndexOf(names.back()));
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FillBuildList)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
