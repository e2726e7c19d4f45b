/*
 * Tells the engine's type registry which classes the program has, grouped into two modules. The
 * one function fills a framework module named Korvo and hands it to the registry, then does the
 * same for a module named Game that lists Korvo among its references. A module holds pointers to
 * type descriptions, so no object of the listed classes is made here. To be registered by this
 * code, a class needs its header included above and its description listed in one of the two
 * modules.
 */
#include "game/GameModule.h"

#include "engine/core/TypeRegistry.h"
#include "game/audio/HapticFeedbackController.h"
#include "game/audio/SoundAsset.h"
#include "game/audio/SoundAssetManager.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundManagerConfig.h"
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
#include "game/economy/ChangingArea.h"
#include "game/economy/Money.h"
#include "game/economy/Stacking.h"
#include "game/economy/StackingPoint.h"
#include "game/economy/UpgradeButton.h"
#include "game/economy/UpgradePanel.h"
#include "game/economy/UpgradePub.h"
#include "game/mining/Activator.h"
#include "game/mining/CameraController.h"
#include "game/mining/CameraPointer.h"
#include "game/mining/Gem.h"
#include "game/mining/MineManager.h"
#include "game/mining/Mineral.h"
#include "game/mining/MovementButton.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PickaxeController.h"
#include "game/mining/PickaxeTypes.h"
#include "game/mining/PlayerController.h"
#include "game/mining/PlayerMovement.h"
#include "game/ui/AttachCameraToCanvas.h"
#include "game/ui/AudioButtonUI.h"
#include "game/ui/AutoGameStarter.h"
#include "game/ui/GameStatePanelUI.h"
#include "game/ui/LevelCompletion.h"
#include "game/ui/PopoutOnEnable.h"
#include "game/ui/StackFullSign.h"
#include "game/ui/UI3D_Button.h"
#include "game/ui/UiManager.h"
#include "game/debug/ControlPanel.h"
#include "game/debug/DebugInterceptControl.h"
#include "game/debug/FPSDisplay.h"
#include "game/debug/FPSUnlock.h"
#include "game/debug/LevelsControl.h"
#include "game/tutorial/Arrow.h"
#include "game/util/MaterialReplacer.h"
#include "game/util/RemoveAllComponentsInChildren.h"
#include "game/tutorial/MovementTutorial.h"
#include "game/tutorial/TextHighlighter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialPanel.h"
#include "game/persistence/IOnAfterLoad.h"
#include "game/persistence/IOnBeforeSave.h"
#include "game/persistence/ISavable.h"
#include "game/persistence/SaveGameConfig.h"
#include "game/persistence/SaveHandler.h"
#include "game/rendering/UnifiedRenderer.h"
#include "game/scenes/BaseSceneHandlerDefinition.h"
#include "game/scenes/SceneDefinition.h"
#include "game/scenes/SceneHandler.h"
#include "game/scenes/SceneHandlerConfig.h"

// The lists are written by hand: a class that compiles but has no entry is left out without an
// error here. Nothing is remembered between calls, so every call builds both modules anew and adds
// them again. The framework goes first, so Korvo has been handed over by the time the module that
// refers to it arrives.
void RegisterGameTypes()
{
    using engine::TypeRegistry;

    // The framework, in declaration order. The persistent singletons come in
    // the order start-up creates them.
    engine::TypeModule framework;
    // The game module's references repeat this name as a string. Renaming it means changing both
    // places, since the compiler cannot check that they match.
    framework.name = "Korvo";
    // The source folder does not decide the module: UserInput sits under game/mining and FPSUnlock
    // under game/debug, yet both are listed with the framework. Entries are addresses, so each
    // call has to return a reference to a description that outlives this function. Some
    // descriptions come from a free function, such as PersistentBehaviourDefinition(), instead of
    // a StaticType member, and are listed in the same way.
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
        &BaseSceneHandlerDefinition::StaticType(),
        &SceneHandlerConfig::StaticType(),
        &SoundManagerConfig::StaticType(),
        &SoundAsset::StaticType(),
        &ISavable::StaticType(),
        &IOnBeforeSave::StaticType(),
        &IOnAfterLoad::StaticType(),
        &SaveGameConfig::StaticType(),
        &FPSUnlock::StaticType(),
        &RemoveAllComponentsInChildren::StaticType(),
    };
    // Gives the module up to the registry; its contents must not be relied on after this line.
    TypeRegistry::Get().AddModule(std::move(framework));

    // The game (the main module), in declaration order.
    engine::TypeModule game;
    game.name = "Game";
    // Korvo is the module added just above; Engine is not filled in by this function.
    game.references = {"Engine", "Korvo"};
    // DependencyBehaviour without a namespace is the game's own class and a different entry from
    // Korvo::DependencyBehaviour in the framework list. The qualifier is what tells the two apart,
    // so take care when moving or copying such lines.
    game.types = {
        &DependencyBehaviour::StaticType(),
        &GameServiceDependencyBehaviourDefinition(),
        &GameManager::StaticType(),
        // game classes: add below
        &SceneDefinition::StaticType(),
        &SoundAssetManager::StaticType(),
        &HapticFeedbackController::StaticType(),
        &UnifiedRenderer::StaticType(),
        // the game's loop: mining, the stack, selling, money and the shop
        &Mineral::StaticType(),
        &Pickaxe::StaticType(),
        &PickaxeTypes::StaticType(),
        &Activator::StaticType(),
        &MineManager::StaticType(),
        &PlayerController::StaticType(),
        &Gem::StaticType(),
        &PickaxeController::StaticType(),
        &PlayerMovement::StaticType(),
        &MovementButton::StaticType(),
        &CameraController::StaticType(),
        &CameraPointer::StaticType(),
        &Stacking::StaticType(),
        &StackingPoint::StaticType(),
        &ChangingArea::StaticType(),
        &Money::StaticType(),
        &UpgradePub::StaticType(),
        &UpgradePanel::StaticType(),
        &UpgradeButton::StaticType(),
        &UiManager::StaticType(),
        // the UI
        &GameStatePanelUI::StaticType(),
        &LevelCompletion::StaticType(),
        &AudioButtonUI::StaticType(),
        &AutoGameStarter::StaticType(),
        &PopoutOnEnable::StaticType(),
        &StackFullSign::StaticType(),
        &AttachCameraToCanvas::StaticType(),
        &UI3D_Button::StaticType(),
        // the tutorial
        &TutorialManager::StaticType(),
        &TutorialPanel::StaticType(),
        &MovementTutorial::StaticType(),
        &Arrow::StaticType(),
        &TextHighlighter::StaticType(),
        // developer tools
        &ControlPanel::StaticType(),
        &DebugInterceptControl::StaticType(),
        &LevelsControl::StaticType(),
        &FPSDisplay::StaticType(),
        &MaterialReplacer::StaticType(),
    };
    TypeRegistry::Get().AddModule(std::move(game));
}
