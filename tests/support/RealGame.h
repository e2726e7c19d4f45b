#pragma once
// The real game booted in the test's process, as the executable boots it
// headless: a fresh data folder (`dataDir`, emptied first), the engine's and
// the game's types, a seeded random state, a 720x1280 screen and the boot
// scene's start-up, which loads the gameplay and UI scenes over the next
// frames.

#include <cstdint>
#include <string>

namespace engine {
class World;
}

void BootRealGame(engine::World& world, const std::string& dataDir, uint64_t seed);
