#include "engine/platform/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/platform/Display.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

namespace {
const std::function<bool()>* browserFrame = nullptr;

void BrowserFrame()
{
    if (!(*browserFrame)())
        emscripten_cancel_main_loop();
}
} // namespace

void RunMainLoop(const std::function<bool()>& frame, bool)
{
    browserFrame = &frame;
    // 0: at the browser's animation-frame rate. `true` leaves main here for
    // good without unwinding its stack, so `frame` and what it refers to live on.
    emscripten_set_main_loop(BrowserFrame, 0, true);
}

EM_JS(void, MinerFirstFrame, (), {
    if (Module.onFirstFrame)
        Module.onFirstFrame();
});

void AnnounceFirstFrame() { MinerFirstFrame(); }

#else

void RunMainLoop(const std::function<bool()>& frame, bool paced)
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    while (frame()) {
        if (!paced)
            continue;
        const int rate = std::clamp(Display::TargetFrameRate().value_or(60), 1, 1000);
        next += std::chrono::microseconds(1000000 / rate);
        const auto now = Clock::now();
        if (next < now - std::chrono::milliseconds(50))
            next = now;
        std::this_thread::sleep_until(next);
    }
}

void AnnounceFirstFrame() {}

#endif

} // namespace engine
