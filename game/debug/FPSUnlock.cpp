/*
 * Sets the frame pacing once, at creation: the display's refresh rate becomes the target frame
 * rate, then vsyncCount becomes the swap interval. Without a refresh rate neither is touched.
 */
#include "game/debug/FPSUnlock.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Display.h"

using namespace engine;

ENGINE_DEFINE_TYPE(FPSUnlock, engine::Component)
{
    t.Field<&FPSUnlock::developmentTargetFps>("developmentTargetFps");
    t.Field<&FPSUnlock::vsyncCount>("vsyncCount");
}

void FPSUnlock::OnCreate()
{
    const std::optional<int> refreshRate = Display::RefreshRate();
    if (!refreshRate)
        return; // no display to follow
    Display::SetTargetFrameRate(*refreshRate);
    // Clamped in a copy, so the field keeps its authored value and the warning can show both: 5
    // gives 2, -1 gives 0.
    int interval = vsyncCount;
    if (interval < 0 || interval > MAX_VSYNC_COUNT) {
        interval = std::clamp(interval, 0, MAX_VSYNC_COUNT);
        Log::Warning(this, "vsyncCount {} is outside 0..2; {} is used", vsyncCount, interval);
    }
    if (!Display::SetSwapInterval(interval))
        Log::Warning(this, "the display refused a swap interval of {}", interval);
}
