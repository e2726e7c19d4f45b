#include "game/core/GameStartup.h"

#include "engine/core/World.h"
#include "game/core/ConfigHandler.h"
#include "game/core/PersistentBehaviourSetup.h"

void GameStartup::Boot(engine::World& world)
{
    ConfigHandler::ClearCache();
    PersistentBehaviourSetup::CreatePersistentScripts();
    // The build's first scene comes to life next; until the scene loader
    // reads it from a file it is an empty scene.
    if (!world.ActiveScene())
        world.CreateScene("Boot");
}
