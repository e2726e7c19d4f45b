#pragma once
// An editing placeholder with no fields and nothing to do while the game runs.

#include "engine/core/Component.h"

class MaterialReplacer : public engine::Component {
    ENGINE_OBJECT(MaterialReplacer)
};
