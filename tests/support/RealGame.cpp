/*
 * Sets up process-wide state first and calls GameStartup::Boot last, so that the boot code already
 * finds the chosen data folder, types, seed and screen size.
 */
#include "support/RealGame.h"

#include <filesystem>

#include "engine/EngineModule.h"
#include "engine/camera/Screen.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/PlatformEvents.h"
#include "game/GameModule.h"
#include "game/core/GameStartup.h"

void BootRealGame(engine::World& world, const std::string& dataDir, uint64_t seed)
{
    // A missing folder is no error here, but one that cannot be removed throws.
    std::filesystem::remove_all(dataDir);
    engine::Paths::SetDataDir(dataDir);
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    engine::Random::InitState(seed);
    world.System<engine::PlatformEvents>().Start(false);
    engine::Screen::SetSize(720, 1280);
    GameStartup::Boot(world);
}
