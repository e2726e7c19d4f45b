/*
 * Measures real time on the steady clock, which changes to the system's date do not move.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace engine {

namespace {
double MonotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

RealClock::RealClock() : start(MonotonicSeconds()), lastFrame(0.0) {}

double RealClock::Now() const { return MonotonicSeconds() - start; }

double RealClock::BeginFrame()
{
    const double now = Now();
    // The first frame covers the time since construction, as lastFrame starts at zero.
    const double dt = now - lastFrame;
    lastFrame = now;
    return dt;
}

} // namespace engine
