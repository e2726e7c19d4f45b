/*
 * Turns frame counts and conditions into routines on a component, each ending in an optional
 * callback.
 */
#include "game/core/FrameWaits.h"

using namespace engine;

void FrameWaits::WaitForFrames(Component& component, std::function<void()> after, int frameCount)
{
    if (frameCount <= 0) {
        if (after)
            after();
        return;
    }
    // The callback is moved into the routine's own parameter, so it outlives this call.
    component.StartRoutine(WaitForFramesEnumerator(frameCount, std::move(after)));
}

void FrameWaits::WaitUntil(Component& component, std::function<bool()> until, std::function<void()> after)
{
    component.StartRoutine(WaitUntilEnumerator(std::move(until), std::move(after)));
}

Routine FrameWaits::WaitForFramesEnumerator(int frameCount, std::function<void()> after)
{
    // With a frameCount of 3 the loop suspends three times, and the callback runs after the third
    // wait.
    for (int i = 0; i < frameCount; ++i)
        co_await WaitEndOfFrame{};
    if (after)
        after();
}

Routine FrameWaits::WaitUntilEnumerator(std::function<bool()> until, std::function<void()> after)
{
    // `until` is named (a parameter), so the awaiter's temporary owns nothing.
    co_await engine::WaitUntil{until};
    if (after)
        after();
}
