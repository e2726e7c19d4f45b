#pragma once
// The UI root's service: the coin and crystal counters, the coin icon bundles
// fly to, and the upgrade panel the shop shows and hides. (The state panels,
// the loading panel and the finish panels come with the rest of the UI.)

#include "engine/core/Object.h"
#include "game/core/ServiceDependencyBehaviour.h"

namespace engine {
class SceneObject;
class TextLabel;
} // namespace engine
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

    engine::Ref<UpgradePub> dUpgradePub; // dependency
    engine::Ref<engine::SceneObject> upgradePanel;
    engine::Ref<engine::SceneObject> coinPanel;
    engine::Ref<engine::TextLabel> coinsUI;
    engine::Ref<engine::TextLabel> crystalUI;
    engine::Ref<MovementButton> mainMovementButton; // not read here
};
