#include "engine/haptics/BrowserVibrationBridge.h"

#include <algorithm>
#include <limits>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
EM_JS(int, MinerCanVibrate, (), { return typeof navigator !== 'undefined' && !!navigator.vibrate ? 1 : 0; });

// `times` alternate on and off, starting with on, as the page expects.
EM_JS(void, MinerVibrate, (const int* times, int count), {
    if (typeof navigator === 'undefined' || !navigator.vibrate)
        return;
    const pattern = [];
    for (let i = 0; i < count; i++)
        pattern.push(HEAP32[(times >> 2) + i]);
    navigator.vibrate(pattern);
});
#else
int MinerCanVibrate() { return 0; }
void MinerVibrate(const int*, int) {}
#endif

int Clamp(int64_t ms) { return static_cast<int>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int>::max())); }

// Our timings start with an off time; the page's start with an on time, so a
// leading pause becomes a zero-length vibration before it.
void PlayPattern(std::span<const int64_t> timings)
{
    std::vector<int> times;
    times.reserve(timings.size() + 1);
    times.push_back(0);
    for (int64_t t : timings)
        times.push_back(Clamp(t));
    MinerVibrate(times.data(), static_cast<int>(times.size()));
}

} // namespace

bool BrowserVibrationBridge::HasVibrator() { return MinerCanVibrate() != 0; }

void BrowserVibrationBridge::OneShot(int64_t milliseconds, int) { Vibrate(milliseconds); }

void BrowserVibrationBridge::Waveform(std::span<const int64_t> timings, int) { PlayPattern(timings); }

void BrowserVibrationBridge::Waveform(std::span<const int64_t> timings, std::span<const int>, int)
{
    PlayPattern(timings);
}

void BrowserVibrationBridge::Vibrate(int64_t milliseconds)
{
    const int times[] = {Clamp(milliseconds)};
    MinerVibrate(times, 1);
}

void BrowserVibrationBridge::Vibrate(std::span<const int64_t> pattern, int) { PlayPattern(pattern); }

void BrowserVibrationBridge::Cancel()
{
    const int times[] = {0};
    MinerVibrate(times, 1);
}

} // namespace engine
