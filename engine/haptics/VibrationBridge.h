#pragma once
// What the game needs of a device's vibrator. The operations follow the shape
// of Android's vibrator service, because that is the device the game is made
// for; other platforms map them onto what they have (a controller's rumble,
// or nothing at all).

#include <cstdint>
#include <memory>
#include <span>

namespace engine {

class VibrationBridge {
public:
    // First API level with vibration effects and amplitude control.
    static constexpr int EFFECTS_API_LEVEL = 26;
    // The amplitude that asks for the device's own default strength.
    static constexpr int DEFAULT_AMPLITUDE = -1;
    // The strongest amplitude; 1 is the weakest that still vibrates.
    static constexpr int MAX_AMPLITUDE = 255;

    virtual ~VibrationBridge() = default;

    // The vibrator of the machine the game runs on: the phone's on Android (its
    // current activity taken from the platform layer), a game controller's
    // rumble elsewhere.
    static std::shared_ptr<VibrationBridge> ForThisPlatform();

    // The platform's API level. Below EFFECTS_API_LEVEL only the duration-only
    // calls exist.
    virtual int ApiLevel() = 0;
    // Whether there is a vibrator to drive at all.
    virtual bool HasVibrator() = 0;
    // Whether the vibrator can vary its strength; false below EFFECTS_API_LEVEL.
    virtual bool HasAmplitudeControl() = 0;
    // The value that stands for the device's default strength in OneShot.
    virtual int DefaultAmplitude() = 0;

    // One vibration of `milliseconds` at `amplitude` (1..MAX_AMPLITUDE, or
    // DefaultAmplitude()). Needs EFFECTS_API_LEVEL.
    virtual void OneShot(int64_t milliseconds, int amplitude) = 0;
    // A pattern of alternating off and on times in milliseconds, starting with
    // an off time; `repeat` is the index to loop from, or -1 to play it once.
    // Needs EFFECTS_API_LEVEL.
    virtual void Waveform(std::span<const int64_t> timings, int repeat) = 0;
    // As above, with one amplitude (0..MAX_AMPLITUDE) for each timing.
    virtual void Waveform(std::span<const int64_t> timings, std::span<const int> amplitudes, int repeat) = 0;
    // The duration-only call that predates effects; works at every API level.
    virtual void Vibrate(int64_t milliseconds) = 0;
    // The pattern call that predates effects (timings as for Waveform).
    virtual void Vibrate(std::span<const int64_t> pattern, int repeat) = 0;
    // Stops whatever is vibrating.
    virtual void Cancel() = 0;
};

} // namespace engine
