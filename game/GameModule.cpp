#include "game/GameModule.h"

#include "engine/core/TypeRegistry.h"

void RegisterGameTypes()
{
    engine::TypeModule framework;
    framework.name = "Korvo";
    engine::TypeRegistry::Get().AddModule(std::move(framework));

    engine::TypeModule game;
    game.name = "Game";
    game.references = {"Engine", "Korvo"};
    engine::TypeRegistry::Get().AddModule(std::move(game));
}
