#pragma once
// A kind of crystal: how the layout generator lays it, how it sits on the
// stack and what it sells for.

#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "game/mining/PickaxeTypes.h"

class Gem;

class Mineral : public engine::DataAsset {
    ENGINE_OBJECT(Mineral)
public:
    // Stacking Elements
    engine::TemplateOf<Gem> gem; // template the layout generator copies
    // The lowest kind that mines it, in a zone that depends on the pickaxe.
    PickaxeTypes::Pickaxe pickaxeUsed = PickaxeTypes::Pickaxe::Stone;
    float stackHeight = 0.0f;   // share of the gap between two stack levels
    engine::Vec3 stackRotation; // local Euler angles on the stack (yaw negated on the left)
    bool isLarge = false;       // fills a whole level, counts as two slots
    bool needScale = false;     // shrinks to 0.7 while it flies
    // Generation Elements
    int minCount = 0;             // fewest crystals laid
    int maxCount = 0;             // most crystals laid (included)
    float offsetX = 0.0f;         // between the rows of successive minerals, along -X
    float offsetZ = 0.0f;         // between crystals of one row, along -Z
    float offsetY = 0.0f;         // height of a raised (or every straight-laid) crystal
    bool chaoticGeneration = false; // random rotations, some crystals raised
    // Price
    int price = 0; // coins per crystal before the pickaxe's multiplier
};
