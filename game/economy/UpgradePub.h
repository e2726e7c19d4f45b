#pragma once
// The upgrade shop: a zone on the track where the camera moves to a shop view
// and the panel offers a bigger head, a longer handle and the next pickaxe
// kind. Purchases are paid from the selling area's balance; a new kind takes
// over the levels of the old one.

#include <vector>

#include "engine/core/Object.h"
#include "game/core/ServiceDependencyBehaviour.h"
#include "game/mining/MiningFwd.h"

namespace engine {
class SceneObject;
}
class ChangingArea;
class UiManager;
class UpgradePanel;

class UpgradePub : public ServiceDependencyBehaviour<UpgradePub> {
    ENGINE_OBJECT(UpgradePub)
public:
    void UpgradePickaxe();
    // One head / handle level, paid unless `ignorePrice`.
    void UpdateRadius(bool ignorePrice);
    void UpdateRange(bool ignorePrice);
    void UpdateUIElements();
    void SwitchDisplayVisual();
    void ClosePanel(engine::SceneObject* panel);

    void OnFirstFrame() override;
    void OnTriggerEnter(engine::BoxCollider& other) override;
    void OnTriggerStay(engine::BoxCollider& other) override;
    void OnTriggerLeave(engine::BoxCollider& other) override;

    std::vector<Pickaxe*> pickaxes; // one per kind; ordered by kind at start
    std::vector<engine::Ref<engine::SceneObject>> pickVisuals; // display models
    // Dependencies
    engine::Ref<UiManager> dUiManager;
    engine::Ref<ChangingArea> dChangingArea;
    engine::Ref<PlayerController> playerController;
    engine::Ref<UpgradePanel> upgradePanel;

    bool panelHasOpend = false;
    int currentPickId = 0;
    engine::Ref<Activator> activator;
    int oldIndex = 0;

private:
    void StartUp();
    void OrderPickaxes();
    void UpdatePlayerElements();
    void CopyUpgradeIndexes();
    void SetButtonColors();
    // The shop's pickaxe at `index`, or null (and a warning) past the list.
    Pickaxe* PickaxeAt(int index) const;
    engine::SceneObject* PanelObject() const;
    void UpgradePart(bool top, bool ignorePrice);
};
