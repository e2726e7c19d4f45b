/*
 * Registers PickaxeTypes as a component type without any fields.
 */
#include "game/mining/PickaxeTypes.h"

ENGINE_DEFINE_TYPE(PickaxeTypes, engine::Component) {}
