#pragma once
// A frame-rate display placeholder: it removes its own object on its first
// frame, so it never shows in play.

#include "engine/core/Component.h"

class FPSDisplay : public engine::Component {
    ENGINE_OBJECT(FPSDisplay)
public:
    void OnFirstFrame() override;
};
