#pragma once
// A pop-in when enabled: the object grows from nothing to its own scale over
// `popoutSpeed` seconds with an overshoot, on real time (so it plays while
// the game is paused). A pop cut short by a disable ends at full size first,
// so the next pop never starts from a partly grown scale.

#include "engine/core/Component.h"

class PopoutOnEnable : public engine::Component {
    ENGINE_OBJECT(PopoutOnEnable)
public:
    void OnEnable() override;

    float popoutSpeed = 0.3f; // seconds
};
