#include "game/GameModule.h"

#include "engine/core/TypeRegistry.h"
#include "game/audio/SoundManager.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/ConfigurationSO.h"
#include "game/core/DependencyBehaviour.h"
#include "game/core/EditorSettingsConfig.h"
#include "game/core/Korvo/DependencyBehaviour.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/core/Korvo/ServiceDependencyBehaviour.h"
#include "game/core/LocalCache.h"
#include "game/core/PersistentBehaviour.h"
#include "game/core/ServiceDependencyBehaviour.h"
#include "game/flow/GameManager.h"
#include "game/mining/UserInput.h"
#include "game/persistence/SaveHandler.h"
#include "game/scenes/SceneHandler.h"

void RegisterGameTypes()
{
    using engine::TypeRegistry;

    // The framework, in declaration order. The persistent singletons come in
    // the order start-up creates them.
    engine::TypeModule framework;
    framework.name = "Korvo";
    framework.types = {
        &Korvo::IDependencyService::StaticType(),
        &Korvo::DependencyBehaviour::StaticType(),
        &Korvo::ServiceDependencyBehaviourDefinition(),
        &PersistentBehaviourDefinition(),
        &ConfigurationSO::StaticType(),
        &EditorSettingsConfig::StaticType(),
        &LocalCache::StaticType(),
        &SaveHandler::StaticType(),
        &SceneHandler::StaticType(),
        &SoundManager::StaticType(),
        &UserInput::StaticType(),
        &Korvo::DependencyManager::StaticType(),
        &AnalyticsManager::StaticType(),
        // framework classes: add below
    };
    TypeRegistry::Get().AddModule(std::move(framework));

    // The game (the main module), in declaration order.
    engine::TypeModule game;
    game.name = "Game";
    game.references = {"Engine", "Korvo"};
    game.types = {
        &DependencyBehaviour::StaticType(),
        &GameServiceDependencyBehaviourDefinition(),
        &GameManager::StaticType(),
        // game classes: add below
    };
    TypeRegistry::Get().AddModule(std::move(game));
}
