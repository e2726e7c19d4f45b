/*
 * Declares the probes' fields to the type system and points the process-wide asset roots at the
 * test data while a SceneFileTest runs. SetUp and TearDown both switch the roots first and then
 * unload the templates, so that none loaded under one root lives on under the other.
 */
#include "support/SceneProbes.h"

#include "engine/core/Resources.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneTemplate.h"

using namespace engine;

ENGINE_DEFINE_TYPE(SceneProbe, Component)
{
    t.Field<&SceneProbe::guid>("guid");
    t.Field<&SceneProbe::count>("count");
    t.Field<&SceneProbe::label>("label");
    t.Field<&SceneProbe::target>("target");
    t.Field<&SceneProbe::peer>("peer");
    t.Field<&SceneProbe::peers>("peers");
    t.Field<&SceneProbe::spawn>("spawn");
    t.Field<&SceneProbe::asset>("asset");
}

ENGINE_DEFINE_TYPE(EarlyProbe, Component) { t.Priority(-1); }

ENGINE_DEFINE_TYPE(AbstractProbe, Component) { t.Abstract(); }

ENGINE_DEFINE_TYPE(ProbeAsset, DataAsset) { t.Field<&ProbeAsset::gem>("gem"); }

std::vector<std::string>& Journal()
{
    // Lives as long as the process, so entries of one test remain until the next SetUp clears
    // them.
    static std::vector<std::string> journal;
    return journal;
}

std::filesystem::path SceneDataDir() { return std::filesystem::path(MINER_TEST_DATA_DIR) / "engine/scene/data"; }

void SceneFileTest::SetUp()
{
    TypeModule probes;
    probes.name = "SceneTests";
    probes.types = {&SceneProbe::StaticType(), &EarlyProbe::StaticType(), &AbstractProbe::StaticType(),
                    &ProbeAsset::StaticType()};
    TypeRegistry::Get().AddModule(std::move(probes));
    AssetPaths::SetRoot(SceneDataDir());
    Resources::SetRoot(SceneDataDir() / "resources");
    SceneTemplate::UnloadAll();
    Journal().clear();
}

void SceneFileTest::TearDown()
{
    AssetPaths::SetRoot(MINER_ASSETS_DIR);
    Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources");
    SceneTemplate::UnloadAll();
}

int SceneFileTest::StepUntilDone(const AsyncOperation& op, int limit)
{
    int frames = 0;
    // The limit keeps an operation that never finishes from hanging the test. One already done
    // gives 0, and a result equal to `limit` does not tell whether it finished on the last step.
    while (!op.IsDone() && frames < limit) {
        Step();
        ++frames;
    }
    return frames;
}
