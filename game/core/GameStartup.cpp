#include "game/core/GameStartup.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/persist/PreferenceSync.h"
#include "engine/scene/BuildSceneList.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/ConfigHandler.h"
#include "game/core/PersistentBehaviourSetup.h"

void GameStartup::Boot(engine::World& world)
{
    // The store is read now rather than by the first frame that needs a
    // value, and every pause and the quit wait for its writes.
    engine::PreferenceStore::Shared().EnsureOpen();
    world.System<engine::PreferenceSync>();
    ConfigHandler::ClearCache();
    PersistentBehaviourSetup::CreatePersistentScripts();
    // The build's first scene comes to life now; the scene handler brings up
    // the rest on its first frame.
    const auto& scenes = engine::BuildSceneList::Current().Scenes();
    if (scenes.empty()) {
        engine::Log::Error("The build's scene list is empty: the game starts with an empty scene");
        world.CreateScene("Empty");
        return;
    }
    engine::SceneLoader::Get().LoadScene(scenes.front().name);
}
