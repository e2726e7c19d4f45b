// The sound output where the machine has no sound device. Each case runs in
// a fresh process: the output is opened once per program, and the audio
// library reads its backend list once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "support/AudioProbe.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Exits 0 when every check holds, otherwise with the number of the first that failed.
[[noreturn]] void NoDeviceRun()
{
    // A backend list naming no real backend: the library finds no device.
    setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
    MemoryLogSink log;
    AudioDevice& device = AudioDevice::Get();
    if (!device.Open(AudioOutput::Auto))
        std::exit(1);
    if (!device.IsLoopback())
        std::exit(2);
    device.Close();
    device.Open(AudioOutput::Auto);
    if (log.Count(LogLevel::Warning, "No sound device") != 1)
        std::exit(3);

    // A real clock: the game runs as it would on a player's machine.
    RealClock clock;
    World world(clock);
    auto clip = AudioClip::FromSamples("beep", audioprobe::Sine(440, 0.1f), 1, AudioDevice::LOOPBACK_RATE);
    auto* source = world.CreateObject("Speaker")->AddComponent<AudioSource>();
    source->SetClip(clip.get());
    source->Play();
    const double start = clock.Now();
    float lastTime = 0;
    bool advanced = false;
    // The longest this process went between two frames: on a loaded machine
    // a frame can wait long for a processor, and the clip may end in that gap.
    double longestGap = 0, lastFrame = start;
    while (source->IsPlaying() && clock.Now() - start < 10.0) {
        world.Frame();
        advanced = advanced || source->Time() > lastTime;
        lastTime = source->Time();
        const double now = clock.Now();
        longestGap = std::max(longestGap, now - lastFrame);
        lastFrame = now;
    }
    if (!advanced)
        std::exit(4);
    if (source->IsPlaying())
        std::exit(5);
    // The clip is 0.1 s long; it ended about then, not at once and not late
    // (late by more than the frame that saw it end, and a little more).
    const double took = clock.Now() - start;
    if (took < 0.09 || took > 0.1 + longestGap + 0.25)
        std::exit(6);

    // Asking only for the device gives nothing, and says so.
    device.Close();
    if (device.Open(AudioOutput::Device))
        std::exit(7);
    if (log.Count(LogLevel::Error, "could not be opened") != 1)
        std::exit(8);
    std::exit(0);
}

// Exits 0 when every check holds, otherwise with the number of the first that failed.
[[noreturn]] void BackgroundOpeningRun()
{
    AudioDevice& device = AudioDevice::Get();
    device.OpenInBackground(AudioOutput::Loopback);
    if (!device.Requested())
        std::exit(1);
    device.OpenInBackground(AudioOutput::Auto); // one opening is enough
    SteppedClock clock;
    World world(clock);
    // A sine of amplitude 1, played at half volume.
    auto clip = AudioClip::FromSamples("beep", audioprobe::Sine(440, 0.5f, AudioDevice::LOOPBACK_RATE, 1.0f), 1,
                                       AudioDevice::LOOPBACK_RATE);
    auto* source = world.CreateObject("Speaker")->AddComponent<AudioSource>();
    source->SetClip(clip.get());
    source->SetVolume(0.5f); // kept until the source is first played
    world.Frame();           // nothing plays: the frame does not need the output
    // The first use waits for the opening.
    if (!device.IsOpen() || !device.IsLoopback())
        std::exit(2);
    device.SetCapture(true);
    source->Play();
    world.Frames(3);
    source->Stop();
    source->SetVolume(1.0f);
    source->Play();
    world.Frames(3);
    const auto heard = audioprobe::Heard();
    if (heard.size() != audioprobe::At(6.0 / 60.0))
        std::exit(3);
    const float half = audioprobe::Peak(heard, 0.0, 3.0 / 60.0);
    const float full = audioprobe::Peak(heard, 3.0 / 60.0, 6.0 / 60.0);
    if (full < 0.1f || std::fabs(half / full - 0.5f) > 0.05f)
        std::exit(4);
    std::exit(0);
}

TEST(AudioDeviceDeathTest, AnOutputOpenedInTheBackgroundIsThereAtFirstUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BackgroundOpeningRun(), testing::ExitedWithCode(0), "");
}

TEST(AudioDeviceDeathTest, WithoutASoundDeviceSoundsStillPlayInTime)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(NoDeviceRun(), testing::ExitedWithCode(0), "");
}

} // namespace
