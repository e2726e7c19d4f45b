#pragma once
// One button of the shop panel. Released, it sends one request for each flag
// set (kind, head, handle, in that order), none while the camera zooms. Its
// `look`, when set, is the raised slab it is drawn as: the button passes its
// pointer's press and release on to it, so the slab sinks while a finger is
// on the button and rises again, as the game's other buttons do.

#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "game/core/DependencyBehaviour.h"
#include "game/mining/MiningFwd.h"

class UI3D_Button;
class UpgradePanel;

class UpgradeButton : public DependencyBehaviour, public engine::PointerHandler {
    ENGINE_OBJECT(UpgradeButton)
public:
    // The UI toolkit calls this when a pointer releases the button.
    void OnPointerUp();
    // The UI's release of a press on the button; one the app's going away
    // caused buys nothing.
    void OnPointerUp(const engine::PointerEventData& data) override;
    void OnPointerDown(const engine::PointerEventData& data) override;

    bool isPickaxeButton = false;
    bool isTopUpgradeButton = false;
    bool isBotUpgradeButton = false;
    engine::Ref<UpgradePanel> upgradePanel;
    engine::Ref<UI3D_Button> look; // optional
    engine::Ref<PlayerController> playerController; // dependency
};
