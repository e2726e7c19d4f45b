#pragma once
// The UI root's service: the coin and crystal counters, the coin icon money
// bundles fly to, the upgrade panel the shop shows and hides, the loading
// panel shown while scenes load, the panels shown per game state and the win
// and lose panels, and the buttons' requests to the game state manager.
//
// Each game state manager that is assigned (the first injection, and again
// whenever a new gameplay scene's manager registers) gets the state panels
// and the finish handler, the finish holder is hidden, and the state panels
// are shown for the state the manager is in (a new one does not announce it). A destroyed
// manager leaves the scene handler's events, so a UI scene loaded again
// never reacts twice.
//
// A counter whose text changes pops: a short scale punch to `punchScale` and
// back over `punchTime` seconds, so the player sees his coins and crystals
// come in. A punch that is cut short (by the next change, or by a restart
// killing every tween) never leaves the counter at a grown scale.
//
// The loading panel stays up at least `loadingMinTime` real seconds: a
// level change loads within a frame or two, and a panel shown for only
// that long reads as a flicker, not as the game moving on.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/core/ServiceDependencyBehaviour.h"
#include "game/flow/GameState.h"

namespace engine {
class Canvas;
class SceneObject;
class TextLabel;
} // namespace engine
class GameManager;
class GameStatePanelUI;
class MovementButton;
class UpgradePub;

class UiManager : public ServiceDependencyBehaviour<UiManager> {
    ENGINE_OBJECT(UiManager)
public:
    // The coin counter in its short form ("<b>2k</b>").
    void OnCoinsUpdate(float newVal);
    // The crystal counter in decimal.
    void OnCrystalUpdate(int newVal);
    // Bound to the panel's close button: hides the upgrade panel and returns the camera.
    void OpenPanel();
    void RequestGameStart();
    void RequestGameRestart();
    void RequestProgressToNextLevel();
    // Bound to the audio button: all sound off or on again (see AudioButtonUI),
    // with every audio button's icon under the canvas following.
    void ToggleAudioButton();
    // Handler of the game state manager's OnGameFinished.
    void OnFinish(GameOutcome outcome);

    void OnCreate() override;
    void OnDestroy() override;
    void OnReassignedGameManager() override;

    engine::Ref<UpgradePub> dUpgradePub; // dependency
    engine::Ref<engine::Canvas> mainCanvas;
    engine::Ref<engine::SceneObject> gameWinPanel;  // may be unset
    engine::Ref<engine::SceneObject> gameLosePanel; // may be unset
    engine::Ref<engine::SceneObject> loadingPanel;
    engine::Ref<engine::SceneObject> finishUiHolder;
    engine::Ref<engine::SceneObject> upgradePanel;
    engine::Ref<engine::SceneObject> coinPanel;
    engine::Ref<engine::TextLabel> coinsUI;
    engine::Ref<engine::TextLabel> crystalUI;
    engine::Ref<MovementButton> mainMovementButton; // not read here
    engine::Event<GameState> OnGameStateChanged;    // the state panels' handlers
    std::vector<engine::Ref<GameStatePanelUI>> statePanels;
    float punchScale = 1.25f; // a changed counter's largest scale, times its own
    float punchTime = 0.2f;   // seconds of the whole punch, out and back
    float loadingMinTime = 0.0f; // real seconds the loading panel stays up at least

private:
    void InitializeStatePanels();
    void ReinitializeUI();
    void ActivateLoadingPanel(bool isActive);
    engine::Routine HideLoadingPanelAfter(float seconds);
    void LeaveGameManager();
    // Writes `text` into `label`, punching it when the text changes.
    void SetCounter(engine::TextLabel* label, std::string text, engine::Vec3 restScale);

    engine::SubscriptionId loadingStarted = 0;
    engine::SubscriptionId loadingFinished = 0;
    engine::Ref<GameManager> subscribedManager; // the manager the panels and OnFinish listen to
    engine::SubscriptionId stateSubscription = 0;
    engine::SubscriptionId finishSubscription = 0;
    double loadingSince = 0.0;          // real time the loading panel came up
    engine::RoutineId loadingHide = 0;  // the wait that hides it, while it runs
    engine::Vec3 coinsScale = engine::Vec3::One();   // the counters' own scales, taken at creation
    engine::Vec3 crystalScale = engine::Vec3::One();
};
