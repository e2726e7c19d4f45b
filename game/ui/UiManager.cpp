/*
 * Connects the UI to the game: values come in as counter texts, game states and outcomes as panels
 * shown or hidden, and button presses go out as calls on the current game manager. State panels
 * subscribe once to this object's own event, which relays whichever manager is assigned, so
 * replacing the manager means moving only two subscriptions. Loading events from the scene handler
 * drive the loading panel separately, with a routine that can delay its hiding.
 */
#include "game/ui/UiManager.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/UpgradePub.h"
#include "game/flow/GameManager.h"
#include "game/mining/MovementButton.h"
#include "game/scenes/SceneHandler.h"
#include "game/ui/AudioButtonUI.h"
#include "game/ui/GameStatePanelUI.h"
#include "game/util/GeneralExtensions.h"

using namespace engine;

ENGINE_DEFINE_TYPE(UiManager, ServiceDependencyBehaviour<UiManager>)
{
    t.Field<&UiManager::dUpgradePub>("dUpgradePub").Dependency();
    t.Field<&UiManager::mainCanvas>("mainCanvas");
    t.Field<&UiManager::gameWinPanel>("gameWinPanel");
    t.Field<&UiManager::gameLosePanel>("gameLosePanel");
    t.Field<&UiManager::loadingPanel>("loadingPanel");
    t.Field<&UiManager::finishUiHolder>("finishUiHolder");
    t.Field<&UiManager::upgradePanel>("upgradePanel");
    t.Field<&UiManager::coinPanel>("coinPanel");
    t.Field<&UiManager::coinsUI>("coinsUI");
    t.Field<&UiManager::crystalUI>("crystalUI");
    t.Field<&UiManager::mainMovementButton>("mainMovementButton");
    t.Field<&UiManager::OnGameStateChanged>("OnGameStateChanged");
    t.Field<&UiManager::statePanels>("statePanels").RunTime();
    t.Field<&UiManager::punchScale>("punchScale");
    t.Field<&UiManager::punchTime>("punchTime");
    t.Field<&UiManager::loadingMinTime>("loadingMinTime");
    t.Method<&UiManager::OpenPanel>("OpenPanel");
    t.Method<&UiManager::RequestGameStart>("RequestGameStart");
    t.Method<&UiManager::RequestGameRestart>("RequestGameRestart");
    t.Method<&UiManager::RequestProgressToNextLevel>("RequestProgressToNextLevel");
    t.Method<&UiManager::ToggleAudioButton>("ToggleAudioButton");
}

// The punch depends on the shortened text, not the amount: going from 1500 to 1600 leaves "2k" in
// place, so the counter does not pop.
void UiManager::OnCoinsUpdate(float newVal)
{
    SetCounter(coinsUI.Get(), GeneralExtensions::ToShorthandMoney(newVal, "", ""), coinsScale);
}

void UiManager::OnCrystalUpdate(int newVal) { SetCounter(crystalUI.Get(), std::to_string(newVal), crystalScale); }

// The rest scale is passed in because the label's current one may be caught in mid-punch; building
// on that would let quick changes compound, 1.25 times 1.25 and so on. With the default settings
// the label grows to 1.25 times its rest scale in 0.1 seconds and returns in another 0.1.
void UiManager::SetCounter(TextLabel* label, std::string text, Vec3 restScale)
{
    if (!label)
        return;
    Transform& t = label->GetTransform();
    // A punch still running, or one a restart killed half-way, ends at rest.
    Tweens::Kill(t);
    t.SetLocalScale(restScale);
    // The first text is the counter appearing, not a change.
    if (label->text != text && !label->text.empty() && punchTime > 0.0f)
        Tweens::Scale(t, restScale * punchScale, punchTime * 0.5f)
            .SetEase(Ease::OutQuad)
            .SetLoops(2, LoopType::Yoyo);
    label->text = std::move(text);
}

void UiManager::OpenPanel()
{
    if (UpgradePub* pub = dUpgradePub.Get())
        pub->ClosePanel(upgradePanel.Get());
}

// This and the next two requests look the manager up at each press, so they reach the one assigned
// at that moment; with none, the press does nothing.
void UiManager::RequestGameStart()
{
    if (GameManager* gm = gameManager.Get())
        gm->StartGame();
}

void UiManager::RequestGameRestart()
{
    if (GameManager* gm = gameManager.Get())
        gm->RestartGame();
}

void UiManager::RequestProgressToNextLevel()
{
    if (GameManager* gm = gameManager.Get())
        gm->ProgressToNextLevel();
}

void UiManager::ToggleAudioButton()
{
    // Comes before the canvas check, so the sound is switched even when there are no icons to
    // refresh.
    AudioButtonUI::ToggleStoredSound();
    Canvas* canvas = mainCanvas.Get();
    if (!canvas)
        return;
    std::vector<AudioButtonUI*> buttons;
    canvas->GetObject().GetComponentsInChildren(buttons, true);
    for (AudioButtonUI* b : buttons)
        b->UpdateIconState();
}

// Both panels are set for each outcome, so showing one also hides the other.
void UiManager::OnFinish(GameOutcome outcome)
{
    if (SceneObject* win = gameWinPanel.Get())
        win->SetActive(outcome == GameOutcome::Victory);
    if (SceneObject* lose = gameLosePanel.Get())
        lose->SetActive(outcome == GameOutcome::Defeat);
}

void UiManager::OnCreate()
{
    // Taken before this object has started any punch, so these are the counters' resting scales.
    if (TextLabel* label = coinsUI.Get())
        coinsScale = label->GetTransform().LocalScale();
    if (TextLabel* label = crystalUI.Get())
        crystalScale = label->GetTransform().LocalScale();
    AudioButtonUI::ApplyStoredSound();
    // The panels must be subscribed before ReinitializeUI sends out a manager's current state, or
    // they would miss it.
    InitializeStatePanels();
    if (SceneHandler* handler = SceneHandler::Instance()) {
        loadingStarted = handler->OnLoadingStarted.Subscribe([this](const std::string&) { ActivateLoadingPanel(true); }, this);
        loadingFinished =
            handler->OnLoadingFinished.Subscribe([this](const std::string&) { ActivateLoadingPanel(false); }, this);
    }
}

// The subscribed handlers hold a plain `this`, so they have to be removed before the object goes
// away.
void UiManager::OnDestroy()
{
    if (SceneHandler* handler = SceneHandler::Instance()) {
        handler->OnLoadingStarted.Unsubscribe(loadingStarted);
        handler->OnLoadingFinished.Unsubscribe(loadingFinished);
    }
    LeaveGameManager();
}

// Clears the list but not the event's handlers, so it is meant to run once, from OnCreate. Panels
// added under the canvas later are not picked up.
void UiManager::InitializeStatePanels()
{
    statePanels.clear();
    Canvas* canvas = mainCanvas.Get();
    if (!canvas)
        return;
    std::vector<GameStatePanelUI*> found;
    canvas->GetObject().GetComponentsInChildren(found, true);
    for (GameStatePanelUI* panel : found) {
        statePanels.emplace_back(panel);
        OnGameStateChanged.Subscribe([panel](GameState s) { panel->OnStateChanged(s); }, panel);
    }
}

void UiManager::OnReassignedGameManager() { ReinitializeUI(); }

void UiManager::ReinitializeUI()
{
    // Done ahead of the early return, so assigning the same manager again still hides the holder.
    if (SceneObject* holder = finishUiHolder.Get())
        holder->SetActive(false);
    GameManager* gm = gameManager.Get();
    // The same manager filled in again keeps its one set of subscriptions.
    if (!gm || subscribedManager.Get() == gm)
        return;
    // Must run before subscribedManager is replaced: the stored ids belong to the old manager's
    // events.
    LeaveGameManager();
    subscribedManager = gm;
    stateSubscription = gm->OnGameStateChanged.Subscribe([this](GameState s) { OnGameStateChanged.Invoke(s); }, this);
    finishSubscription = gm->OnGameFinished.Subscribe([this](GameOutcome o) { OnFinish(o); }, this);
    // A manager does not announce the state it starts in, so the panels are
    // shown for it now: after a restart the start panel comes back instead
    // of the finished game's panels staying up with no way on.
    OnGameStateChanged.Invoke(gm->CurrentGameState());
}

// The ids keep their old values afterwards; a set subscribedManager is what marks them as in
// force.
void UiManager::LeaveGameManager()
{
    if (GameManager* old = subscribedManager.Get()) {
        old->OnGameStateChanged.Unsubscribe(stateSubscription);
        old->OnGameFinished.Unsubscribe(finishSubscription);
    }
    subscribedManager.Reset();
}

void UiManager::ActivateLoadingPanel(bool isActive)
{
    if (loadingHide)
        StopRoutine(loadingHide); // a load that starts while the panel is held keeps it up
    loadingHide = 0;
    const double now = GetTime().unscaledTime;
    // A load that starts while the panel is already up begins the minimum time anew.
    if (isActive)
        loadingSince = now;
    // With a loadingMinTime of 0.5, a load running from 10.0 to 10.1 leaves 0.4 seconds to wait.
    // At the default of 0 nothing is left, and the panel is hidden at once.
    const float left = isActive ? 0.0f : loadingMinTime - static_cast<float>(now - loadingSince);
    if (!isActive && left > 0.0f) {
        loadingHide = StartRoutine(HideLoadingPanelAfter(left));
        return;
    }
    if (SceneObject* panel = loadingPanel.Get())
        panel->SetActive(isActive);
}

Routine UiManager::HideLoadingPanelAfter(float seconds)
{
    co_await WaitRealSeconds{seconds};
    // Cleared so that the next loading event does not try to stop a routine that has already done
    // its waiting.
    loadingHide = 0;
    if (SceneObject* panel = loadingPanel.Get())
        panel->SetActive(false);
}
