/*
 * Binds the data members of Mineral to the text names the type system knows them by; there is no
 * behaviour here. Each string repeats its member's name, so renaming a member means editing both.
 */
#include "game/mining/Mineral.h"

#include "game/mining/Gem.h"

ENGINE_DEFINE_TYPE(Mineral, engine::DataAsset)
{
    t.Field<&Mineral::gem>("gem");
    t.Field<&Mineral::pickaxeUsed>("pickaxeUsed");
    t.Field<&Mineral::stackHeight>("stackHeight");
    t.Field<&Mineral::stackRotation>("stackRotation");
    t.Field<&Mineral::isLarge>("isLarge");
    t.Field<&Mineral::needScale>("needScale");
    t.Field<&Mineral::minCount>("minCount");
    t.Field<&Mineral::maxCount>("maxCount");
    t.Field<&Mineral::offsetX>("offsetX");
    t.Field<&Mineral::offsetZ>("offsetZ");
    t.Field<&Mineral::offsetY>("offsetY");
    t.Field<&Mineral::chaoticGeneration>("chaoticGeneration");
    t.Field<&Mineral::price>("price");
}
