#pragma once

// Registers the framework's classes (module "Korvo") and the game's (module
// "Game", the main module) with the type registry, each in declaration order.
void RegisterGameTypes();
