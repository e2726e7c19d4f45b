#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"

namespace engine {

namespace {
// A stall longer than this is not made up for: the sound falls behind instead
// of mixing seconds of audio in one frame.
constexpr double MAX_MIX_SECONDS = 1.0;
} // namespace

AudioSystem::AudioSystem(World& world)
{
    // Opening takes milliseconds: it goes on beside the start, and the first
    // sound waits for whatever is left of it.
    AudioDevice::Get().OpenInBackground(dynamic_cast<SteppedClock*>(&world.GetClock()) ? AudioOutput::Loopback
                                                                                       : AudioOutput::Auto);
}

void AudioSystem::OnEndOfFrame(World& world)
{
    AudioDevice& device = AudioDevice::Get();
    // Silence that nobody hears and that moves no source on is not mixed
    // (nor waited for, while the output is still opening).
    if (!device.NeedsMixing()) {
        pendingFrames = 0;
        return;
    }
    if (!device.IsOpen() || !device.IsLoopback())
        return;
    const double seconds = std::min<double>(world.time.unscaledDeltaTime, MAX_MIX_SECONDS);
    pendingFrames += seconds * device.SampleRate();
    const double whole = std::floor(pendingFrames);
    pendingFrames -= whole;
    if (whole > 0)
        device.Render(static_cast<size_t>(whole));
}

void AudioSystem::OnApplicationPause(World&, bool paused) { AudioDevice::Get().SetPaused(paused); }

} // namespace engine
