/*
 * Turns a pointer release into purchase requests on the panel, while press and release also go to
 * the slab that shows the button.
 */
#include "game/economy/UpgradeButton.h"

#include "game/economy/UpgradePanel.h"
#include "game/mining/PlayerController.h"
#include "game/ui/UI3D_Button.h"

ENGINE_DEFINE_TYPE(UpgradeButton, DependencyBehaviour)
{
    t.Field<&UpgradeButton::isPickaxeButton>("isPickaxeButton");
    t.Field<&UpgradeButton::isTopUpgradeButton>("isTopUpgradeButton");
    t.Field<&UpgradeButton::isBotUpgradeButton>("isBotUpgradeButton");
    t.Field<&UpgradeButton::upgradePanel>("upgradePanel");
    t.Field<&UpgradeButton::look>("look");
    t.Field<&UpgradeButton::playerController>("playerController").Dependency();
    // The cast picks the overload without arguments, since the name alone is ambiguous.
    t.Method<static_cast<void (UpgradeButton::*)()>(&UpgradeButton::OnPointerUp)>("OnPointerUp");
}

void UpgradeButton::OnPointerDown(const engine::PointerEventData& data)
{
    if (UI3D_Button* slab = look.Get())
        slab->OnPointerDown(data);
}

void UpgradeButton::OnPointerUp(const engine::PointerEventData& data)
{
    // The slab gets the release before the cancel check, so it is told of a cancelled press too.
    if (UI3D_Button* slab = look.Get())
        slab->OnPointerUp(data);
    if (!data.cancelled)
        OnPointerUp();
}

void UpgradeButton::OnPointerUp()
{
    UpgradePanel* panel = upgradePanel.Get();
    if (!panel)
        return;
    const PlayerController* miner = playerController.Get();
    // Read once, before any request, so a zoom started by one request does not hold back the next.
    // Without a controller the button counts as not zooming.
    const bool zooming = miner && miner->isInZoom;
    if (isPickaxeButton) {
        if (zooming)
            return;
        panel->SendPickaxeUpgradeRequest();
    }
    if (isTopUpgradeButton) {
        if (zooming)
            return;
        panel->SendTopUpgradeRequest();
    }
    if (isBotUpgradeButton && !zooming)
        panel->SendBotUpgradeRequest();
}
