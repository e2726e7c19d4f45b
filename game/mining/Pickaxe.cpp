/*
 * Registers the pickaxe asset's fields and gives access to its two upgrade levels. The levels are
 * not members: getters and setters go straight to the shared preference store under keys built
 * from the asset's name, so two assets of one name share their levels and a renamed asset starts
 * again at 0.
 */
#include "game/mining/Pickaxe.h"

#include "engine/persist/PreferenceStore.h"
#include "engine/ui/UiSprites.h"
#include "game/mining/PickaxeController.h"

using namespace engine;

ENGINE_DEFINE_TYPE(Pickaxe, engine::DataAsset)
{
    t.Field<&Pickaxe::pickaxeUsed>("pickaxeUsed");
    t.Field<&Pickaxe::visual>("visual");
    t.Field<&Pickaxe::scaleMultiplier>("scaleMultiplier");
    t.Field<&Pickaxe::topMaxLevel>("topMaxLevel");
    t.Field<&Pickaxe::botMaxLevel>("botMaxLevel");
    t.Field<&Pickaxe::topUpgradePrice>("topUpgradePrice");
    t.Field<&Pickaxe::botUpgradePrice>("botUpgradePrice");
    t.Field<&Pickaxe::pickaxeRadius>("pickaxeRadius");
    t.Field<&Pickaxe::pickaxeRange>("pickaxeRange");
    t.Field<&Pickaxe::price>("price");
    t.Field<&Pickaxe::gemPriceMultiplier>("gemPriceMultiplier");
    t.Field<&Pickaxe::icon>("icon");
    t.Field<&Pickaxe::topUpgradeIcon>("topUpgradeIcon");
    t.Field<&Pickaxe::botUpgradeIcon>("botUpgradeIcon");
}

// Stores the level as given, with no check against topMaxLevel, so the caller keeps the range.
void Pickaxe::SetTopIndex(int topIndex) { PreferenceStore::Shared().SetInt(TopKey(), topIndex); }
int Pickaxe::GetTopIndex() const { return PreferenceStore::Shared().GetInt(TopKey(), 0); }
void Pickaxe::SetBotIndex(int botIndex) { PreferenceStore::Shared().SetInt(BotKey(), botIndex); }
int Pickaxe::GetBotIndex() const { return PreferenceStore::Shared().GetInt(BotKey(), 0); }

void Pickaxe::OnValidate()
{
    // Iterates over pointers, so the three strings are not copied.
    for (const std::string* sprite : {&icon, &topUpgradeIcon, &botUpgradeIcon})
        UiSprites::Get().Prepare(*sprite);
}
