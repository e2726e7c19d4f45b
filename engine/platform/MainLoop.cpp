#include "engine/platform/MainLoop.h"

#include <chrono>
#include <memory>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

namespace {
std::function<bool()>& Frame()
{
    static std::function<bool()> frame;
    return frame;
}

void BrowserFrame()
{
    if (!Frame()())
        emscripten_cancel_main_loop();
}
} // namespace

void RunMainLoop(std::function<bool()> frame, bool)
{
    Frame() = std::move(frame);
    // 0: at the browser's animation-frame rate. Not simulating an infinite
    // loop, so main returns and its locals must outlive it (the caller keeps
    // them static or on the heap).
    emscripten_set_main_loop(BrowserFrame, 0, false);
}

bool MainLoopOutlivesMain() { return true; }

#else

void RunMainLoop(std::function<bool()> frame, bool paced)
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    while (frame()) {
        if (paced) {
            next += std::chrono::microseconds(16667);
            // After a long stall, start pacing again from now instead of
            // running a burst of frames to catch up.
            if (next < Clock::now())
                next = Clock::now();
            std::this_thread::sleep_until(next);
        }
    }
}

bool MainLoopOutlivesMain() { return false; }

#endif

} // namespace engine
