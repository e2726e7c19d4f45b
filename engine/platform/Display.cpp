/*
 * Answers display queries and swap requests through SDL, or through the test functions when those
 * are set. An override is consulted before the video check, so tests get answers headless. A
 * granted swap interval is stored in the class's static state, where it stays until another grant
 * or Reset().
 */
#include "engine/platform/Display.h"

#include <SDL.h>

namespace engine {

namespace {
std::function<std::optional<int>()> refreshRateOverride;
std::function<bool(int)> swapOverride;

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
} // namespace

std::optional<int> Display::RefreshRate()
{
    if (refreshRateOverride)
        return refreshRateOverride();
    if (!VideoRunning())
        return std::nullopt;
    int displayIndex = 0;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
        const int index = SDL_GetWindowDisplayIndex(window);
        if (index >= 0)
            displayIndex = index;
    }
    SDL_DisplayMode mode{};
    // SDL gives a rate of 0 when the display does not specify one, so 0 becomes nothing and
    // callers need not guard a division by it.
    if (SDL_GetCurrentDisplayMode(displayIndex, &mode) != 0 || mode.refresh_rate <= 0)
        return std::nullopt;
    return mode.refresh_rate;
}

bool Display::SetSwapInterval(int interval)
{
    bool granted = false;
    if (swapOverride)
        granted = swapOverride(interval);
    else if (VideoRunning() && SDL_GL_GetCurrentContext())
        granted = SDL_GL_SetSwapInterval(interval) == 0;
    if (granted)
        swapInterval = interval;
    return granted;
}

void Display::SetBackendForTests(std::function<std::optional<int>()> refreshRate, std::function<bool(int)> swap)
{
    refreshRateOverride = std::move(refreshRate);
    swapOverride = std::move(swap);
}

void Display::Reset()
{
    refreshRateOverride = {};
    swapOverride = {};
    targetFrameRate.reset();
    swapInterval.reset();
}

} // namespace engine
