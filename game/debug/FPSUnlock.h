#pragma once
// Lets the game run at the display's own refresh rate, with the authored
// number of vertical blanks between frames. Headless (no video subsystem)
// nothing is changed.

#include "engine/core/Component.h"

class FPSUnlock : public engine::Component {
    ENGINE_OBJECT(FPSUnlock)
public:
    static constexpr int MAX_VSYNC_COUNT = 2;

    void OnCreate() override;

    int developmentTargetFps = 60; // carried for development builds
    int vsyncCount = 0;            // 0 to 2 vertical blanks between frames
};
