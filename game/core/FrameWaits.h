#pragma once
// Frame waits offered on any component: the timed routine runs on that
// component and stops with it.

#include <functional>

#include "engine/core/Component.h"

class FrameWaits {
public:
    // Waits until the end of the frame `frameCount` times, then calls `after`
    // (if set). With `frameCount` <= 0 `after` runs at once, inside the call.
    static void WaitForFrames(engine::Component& component, std::function<void()> after, int frameCount);
    static void WaitForFrame(engine::Component& component, std::function<void()> after)
    {
        WaitForFrames(component, std::move(after), 1);
    }
    // Waits until `until()` holds, then calls `after` (if set).
    static void WaitUntil(engine::Component& component, std::function<bool()> until, std::function<void()> after);

    // The routines themselves, for callers that start them their own way.
    static engine::Routine WaitForFramesEnumerator(int frameCount, std::function<void()> after);
    static engine::Routine WaitUntilEnumerator(std::function<bool()> until, std::function<void()> after);
};
