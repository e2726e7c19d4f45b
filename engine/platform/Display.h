#pragma once
// The display the game is shown on, and the frame pacing asked of it: the
// target frame rate and the swap interval (vertical blanks between frames).
// Only a running video subsystem is asked anything; headless, every query
// reads "unknown" and every request changes nothing.

#include <functional>
#include <optional>

namespace engine {

class Display {
public:
    // Refresh rate in Hz of the display the game's window is on (the first
    // display when there is no window); nothing when the video subsystem is
    // not running or the display does not say.
    static std::optional<int> RefreshRate();
    // Asks for `interval` vertical blanks between buffer swaps (0 swaps at
    // once) on the current GL context. False, and nothing changed, without a
    // running video subsystem and a current context, or when refused.
    static bool SetSwapInterval(int interval);

    // Frames per second the frame loop aims for; nothing until set (the loop
    // keeps its own pace).
    static std::optional<int> TargetFrameRate() { return targetFrameRate; }
    static void SetTargetFrameRate(int framesPerSecond) { targetFrameRate = framesPerSecond; }
    // The swap interval last granted; nothing until one was.
    static std::optional<int> SwapInterval() { return swapInterval; }

    // Stands in for the real display (tests): `refreshRate` answers
    // RefreshRate(), `swap` answers SetSwapInterval(). Empty functions
    // restore the real ones; Reset() also forgets the pacing settings.
    static void SetBackendForTests(std::function<std::optional<int>()> refreshRate,
                                   std::function<bool(int interval)> swap);
    static void Reset();

private:
    static inline std::optional<int> targetFrameRate;
    static inline std::optional<int> swapInterval;
};

} // namespace engine
