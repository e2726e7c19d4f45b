#pragma once
// An editing tool: strips every component from its object and everything
// beneath it (itself included), leaving the bare object tree.

#include "engine/core/Component.h"

class RemoveAllComponentsInChildren : public engine::Component {
    ENGINE_OBJECT(RemoveAllComponentsInChildren)
public:
    static constexpr const char* MENU_NAME = "Delete Children";

    // Destroys at once, last found first, every component of the object and
    // its descendants (the object first, then its children depth first).
    void Execute();
};
