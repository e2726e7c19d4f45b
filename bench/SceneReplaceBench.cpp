// Replacing the gameplay scene (500 objects) through the scene handler, from
// the request to the new copy being the active scene, beside the bare costs it
// is made of: checking the file, and loading it at once. The ratios between
// them show what the asynchronous path (worker hand-off, held activation,
// frames) adds.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/EngineModule.h"
#include "engine/core/Clock.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneDocument.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameModule.h"
#include "game/scenes/SceneHandler.h"

using namespace engine;
using nlohmann::json;

namespace {

// Runs four benchmarks on one generated scene text. Before they start, main registers the engine,
// game and bench types and writes the scene files to a temporary folder, which it deletes at the
// end. The parse and check benchmarks work on the text in memory, while the load and replace ones
// ask for the scene by name and so depend on those files and on the asset roots set with them. The
// worlds are local to each benchmark, so none is left when the folder goes.
constexpr int OBJECTS = 500;
constexpr int GROUP = 10; // objects under each group root

// A typical gameplay component: a few values and a reference into the file.
class BenchPiece : public Component {
    ENGINE_OBJECT(BenchPiece)
public:
    int value = 0;
    float weight = 0;
    Vec3 offset;
    std::string label;
    // Written in the file as the id of an object; a group root's own anchor names itself.
    Ref<SceneObject> anchor;
};

// The process id keeps runs at the same time apart, yet stays the same within one run, so the
// final removal hits the folder that was written.
std::filesystem::path Root() { return std::filesystem::temp_directory_path() / ("miner-scene-bench-" + std::to_string(::getpid())); }

std::string GameplayText()
{
    json objects = json::array();
    int id = 1;
    int groupRoot = 0;
    for (int i = 0; i < OBJECTS; ++i) {
        json o = {{"id", id}, {"name", "Piece " + std::to_string(i)}, {"position", {i * 0.5, 0, 1}}};
        // Ids run one ahead of i: pieces 0 to 9 get ids 1 to 10 with id 1 as their root, and piece
        // 10, id 11, starts the next group. This gives 50 roots with nine children each, every
        // parent written before its children.
        if (i % GROUP == 0)
            groupRoot = id;
        else
            o["parent"] = groupRoot;
        // The explicit array keeps "components" a list even with a single entry.
        o["components"] = json::array({{{"class", "BenchPiece"},
                                        {"fields",
                                         {{"value", i},
                                          {"weight", 0.25 * i},
                                          {"offset", {1, 2, 3}},
                                          {"label", "piece"},
                                          {"anchor", {{"object", groupRoot}}}}}}});
        objects.push_back(o);
        ++id;
    }
    return DumpJson(json{{"format", 1}, {"objects", objects}});
}

void WriteContent()
{
    const auto root = Root();
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "resources");
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // any benchmark reads them.
    std::ofstream(root / "scenes/build.json")
        << R"({"scenes": [{"name": "Boot", "path": "scenes/Boot.json"}, {"name": "Gameplay", "path": "scenes/Gameplay.json"}]})";
    std::ofstream(root / "scenes/Boot.json") << R"({"objects": [{"id": 1, "name": "Boot"}]})";
    std::ofstream(root / "scenes/Gameplay.json") << GameplayText();
    AssetPaths::SetRoot(root);
    Resources::SetRoot(root / "resources");
}

// Puts the handler in the persistent scene, apart from the Gameplay scene being replaced, and
// makes it the instance before the static SceneHandler calls.
SceneHandler* MakeHandler(World& world)
{
    SceneObject* o = world.CreateObject("-SceneHandler", world.PersistentScene());
    auto* h = o->AddComponent<SceneHandler>();
    h->BecomeInstance();
    return h;
}

// The JSON library alone on the same text: the floor under checking the file.
void BM_ParseGameplayJson(benchmark::State& state)
{
    const std::string text = GameplayText();
    for (auto _ : state) {
        // Declared inside the loop, so freeing the parsed tree is timed too.
        json doc;
        std::string error;
        benchmark::DoNotOptimize(ParseJson(text, doc, error));
    }
}

void BM_CheckGameplayFile(benchmark::State& state)
{
    const std::string text = GameplayText();
    for (auto _ : state) {
        SceneFileError error;
        auto doc = SceneDocument::Parse(text, "scenes/Gameplay.json", SceneDocument::Kind::Scene, error);
        benchmark::DoNotOptimize(doc);
    }
}

void BM_LoadGameplayAtOnce(benchmark::State& state)
{
    SteppedClock clock;
    World world(clock);
    auto& loader = world.System<SceneLoader>();
    loader.LoadScene("Boot");
    for (auto _ : state) {
        const SceneHandle scene = loader.LoadScene("Gameplay");
        state.PauseTiming();
        // Unloaded off the clock, so that copies of 500 objects don't pile up from one iteration
        // to the next.
        world.UnloadSceneImmediate(scene.Get());
        state.ResumeTiming();
    }
}

void BM_ReplaceGameplay(benchmark::State& state)
{
    SteppedClock clock;
    World world(clock);
    auto& loader = world.System<SceneLoader>();
    MakeHandler(world);
    loader.LoadScene("Boot");
    loader.LoadScene("Gameplay");
    world.Frame();
    int64_t frames = 0;
    for (auto _ : state) {
        const SceneHandle old = SceneHandler::GetSceneByName("Gameplay");
        SceneHandler::ReplaceWithSameScene(old, {}, [](SceneLoadSettings& s) { s.markActive = true; });
        for (;;) {
            world.Frame();
            ++frames;
            const SceneHandle active = loader.GetActiveScene();
            // Both copies share a name, so the name alone could match the old one; its handle must
            // have gone invalid as well, and the new scene must be loaded.
            if (!old.IsValid() && active.Name() == "Gameplay" && active.IsLoaded())
                break;
        }
    }
    // Averaged over iterations: 300 frames in 100 replacements shows as 3.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

} // namespace

// These names must match the keys under "fields" in GameplayText.
ENGINE_DEFINE_TYPE(BenchPiece, Component)
{
    t.Field<&BenchPiece::value>("value");
    t.Field<&BenchPiece::weight>("weight");
    t.Field<&BenchPiece::offset>("offset");
    t.Field<&BenchPiece::label>("label");
    t.Field<&BenchPiece::anchor>("anchor");
}

BENCHMARK(BM_ParseGameplayJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckGameplayFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGameplayAtOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceGameplay)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    RegisterEngineTypes();
    RegisterGameTypes();
    TypeModule bench;
    bench.name = "SceneBench";
    bench.types = {&BenchPiece::StaticType()};
    // Must come before the benchmarks run, since the scene text names BenchPiece by its class
    // string.
    TypeRegistry::Get().AddModule(std::move(bench));
    Log::SetConsoleEnabled(false);
    WriteContent();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Root());
    return 0;
}
