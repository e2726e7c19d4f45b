#pragma once
// The pickaxe kinds. A higher value is a better pickaxe; the value indexes the
// shop's pickaxe list and is what "PickaxeIndex" stores. The component itself
// only carries the enumeration.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

class PickaxeTypes : public engine::Component {
    ENGINE_OBJECT(PickaxeTypes)
public:
    enum class Pickaxe : int32_t {
        Stone = 0,
        Iron = 1,
        Gold = 2,
        Diamond = 3,
    };
    static constexpr int KIND_COUNT = 4;
};

template <>
struct engine::EnumInfo<PickaxeTypes::Pickaxe> {
    static constexpr EnumEntry entries[] = {{"Stone", 0}, {"Iron", 1}, {"Gold", 2}, {"Diamond", 3}};
};
