/*
 * Declares a view that keeps no money, price or level of its own: the caller passes the money in,
 * and the kinds come from the shop reference.
 */
#pragma once
// The shop panel's texts, pictures and button colours, and the forwarding of
// its buttons' requests to the shop.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/core/ServiceDependencyBehaviour.h"
#include "game/mining/MiningFwd.h"

namespace engine {
class Image;
class TextLabel;
} // namespace engine
class UpgradePub;

class UpgradePanel : public ServiceDependencyBehaviour<UpgradePanel> {
    ENGINE_OBJECT(UpgradePanel)
public:
    // Each flag refreshes one half: the next pickaxe's offer, or the two part upgrades of the
    // present one. Nothing changes unless both dependencies are there.
    void UpdateUpgradeUIElements(bool updatePickaxeUI, bool updatePickaxeUpgradeUI);
    // Has to be called again after each change of money or level, as the colours do not follow by
    // themselves.
    void ShiftColors(float moneyCount);
    void SendPickaxeUpgradeRequest();
    void SendTopUpgradeRequest();
    void SendBotUpgradeRequest();

    engine::Ref<engine::TextLabel> topUpgradePriceText;
    engine::Ref<engine::TextLabel> botUpgradePriceText;
    engine::Ref<engine::TextLabel> pickaxePriceText;
    // The two button images are tinted; the three images after them get new sprites instead.
    engine::Ref<engine::Image> topUpgradeButtonImage;
    engine::Ref<engine::Image> botUpgradeButtonImage;
    engine::Ref<engine::Image> topUpgradeImage;
    engine::Ref<engine::Image> botUpgradeImage;
    engine::Ref<engine::Image> pickaxeImage;
    engine::Color availableColor = engine::Color::White();
    engine::Color unavailableColor = {0.5f, 0.5f, 0.5f, 1.0f};
    // Dependencies
    engine::Ref<UpgradePub> upgradePub;
    // Tells which kind the player holds, and so which texts and pictures are shown.
    engine::Ref<PlayerController> playerController;
};
