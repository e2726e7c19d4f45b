#pragma once
// A pickaxe kind with its upgrade tables. Its head ("top") and handle ("bot")
// levels live in the preference store under the asset's name followed by
// "top" and "bot", so each kind keeps its own levels across runs.

#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/TypeInfo.h"
#include "game/mining/PickaxeTypes.h"

class PickaxeController;

class Pickaxe : public engine::DataAsset {
    ENGINE_OBJECT(Pickaxe)
public:
    // Stored levels; 0 when never written.
    void SetTopIndex(int topIndex);
    int GetTopIndex() const;
    void SetBotIndex(int botIndex);
    int GetBotIndex() const;
    std::string TopKey() const { return Name() + "top"; }
    std::string BotKey() const { return Name() + "bot"; }
    // The shop's icons of this kind are read with it, so the shop's first
    // showing of the kind reads no image.
    void OnValidate() override;

    // Upgrade Options
    PickaxeTypes::Pickaxe pickaxeUsed = PickaxeTypes::Pickaxe::Stone; // the kind; orders the shop's list
    engine::TemplateOf<PickaxeController> visual;                    // the model held in the hand
    float scaleMultiplier = 0.0f;                                     // growth per level at each rescale
    int topMaxLevel = 0;                                              // highest head level
    int botMaxLevel = 0;                                              // highest handle level
    std::vector<float> topUpgradePrice;                               // price of the next head level, by level
    std::vector<float> botUpgradePrice;                               // price of the next handle level, by level
    // Pickaxe Options
    std::vector<float> pickaxeRadius; // reach along world Z at head levels 1, 2, ... (entry level - 1)
    std::vector<float> pickaxeRange;  // reach along world X at handle levels 1, 2, ...
    int price = 0;                    // cost of this kind
    int gemPriceMultiplier = 1;       // factor on every crystal sold with it
    // UIElements
    std::string icon;
    std::string topUpgradeIcon;
    std::string botUpgradeIcon;
};
