#include "support/SceneHandlerFixture.h"

#include "game/audio/SoundManager.h"

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetPaths.h"
#include "game/core/ConfigHandler.h"
#include "game/core/Korvo/DependencyManager.h"

using namespace engine;

ENGINE_DEFINE_TYPE(GameManagerWatcher, DependencyBehaviour) {}

namespace {
std::filesystem::path DataDir() { return std::filesystem::path(MINER_TEST_DATA_DIR) / "game/scenes/data"; }

// As start-up makes a singleton, but straight into the scene of the objects
// that survive loads, so that no stray scene is made for it.
template <class T>
T* MakeSingleton(World& world)
{
    SceneObject* o = world.CreateObject("-" + T::StaticType().name, world.PersistentScene());
    T* c = o->AddComponent<T>();
    c->BecomeInstance();
    return c;
}
} // namespace

void SceneHandlerTest::Prepare(Content content, bool withRegistry)
{
    TypeModule types;
    types.name = "SceneHandlerTests";
    types.types = {&GameManagerWatcher::StaticType()};
    TypeRegistry::Get().AddModule(std::move(types));

    if (content == Content::GameContent) {
        AssetPaths::SetRoot(MINER_ASSETS_DIR);
        Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources");
    } else {
        AssetPaths::SetRoot(DataDir());
        Resources::SetRoot(DataDir() / (content == Content::WithDefinition ? "resources" : "empty"));
    }
    ConfigHandler::ClearCache();
    if (withRegistry)
        MakeSingleton<Korvo::DependencyManager>(world);
    handler = MakeSingleton<SceneHandler>(world);
    // The game's content plays sounds from its first frames (the pickaxe put
    // in the miner's hand), as the real start-up's sound manager lets it.
    if (content == Content::GameContent)
        MakeSingleton<SoundManager>(world);
    handler->OnLoadingStarted.Subscribe([this](const std::string& name) { started.push_back(name); });
    handler->OnLoadingFinished.Subscribe([this](const std::string& name) { finished.push_back(name); });
}

void SceneHandlerTest::TearDown()
{
    AssetPaths::SetRoot(MINER_ASSETS_DIR);
    Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources");
    ConfigHandler::ClearCache();
}

int SceneHandlerTest::StepUntil(const std::function<bool()>& done, int limit)
{
    int frames = 0;
    while (!done() && frames < limit) {
        Step();
        ++frames;
    }
    return frames;
}

int SceneHandlerTest::CountScenes(const std::string& name) const
{
    int n = 0;
    for (const Scene* s : world.LoadedScenes())
        n += s->Name() == name ? 1 : 0;
    return n;
}
