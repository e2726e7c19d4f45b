#pragma once
// Short vibrations on game events (a crystal mined, a bundle collected, an
// upgrade bought), with an on/off switch and an optional rate limit. Callers
// reach the controller placed in the scene through Instance():
//
//   HapticFeedbackController::Instance()->MakeHapticFeedback(1);
//
// Game code calls Feedback::Vibrate() (game/audio/Feedback.h), which is
// quiet when the scene has no controller.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class VibrationBridge;
}

// One vibration: how long and how strong (Android's 1..255 amplitude scale).
struct HapticPulse {
    int64_t milliseconds = 0;
    int amplitude = 0;

    bool operator==(const HapticPulse&) const = default;
};

class HapticFeedbackController : public engine::Component {
    ENGINE_OBJECT(HapticFeedbackController)
public:
    using BridgeFactory = std::function<std::shared_ptr<engine::VibrationBridge>()>;

    // The one live controller; null while none has been created, or after it
    // was destroyed.
    static HapticFeedbackController* Instance();

    // Where controllers created from now on get their vibrator (tests give a
    // recording one). Without a factory a controller takes the platform's:
    // the phone's vibrator on Android, a game controller's rumble elsewhere.
    static void SetBridgeFactory(BridgeFactory factory);

    // The strength table: 0 or less is light, 1 medium, 2 or more strong.
    static HapticPulse PulseForStrength(int strength);

    // One vibration of `strength`, unless haptics are off or the rate limit
    // holds it back; a vibration held back is dropped, not queued.
    void MakeHapticFeedback(int strength);
    // ceil(duration * HapticsPerSecond) vibrations, 1 / HapticsPerSecond seconds
    // of real time apart, the first at once; each passes through
    // MakeHapticFeedback and its gate.
    void MakeHapticSequence(float duration, int HapticsPerSecond, int strength);

    void OnCreate() override;
    void OnFrame() override;

    bool useHaptic = true;         // when false, nothing vibrates
    // Frequency Options
    bool limitHapticsCount = true; // turns the rate limit on
    int hapticPerSecond = 10;      // most vibrations a second while the rate limit is on

    // Shared by every controller. The delay is 1 / hapticPerSecond of the
    // instance, the timer the seconds of game time before the next vibration
    // may play; both are set when the instance is created.
    static inline float hapticDelay = 0;
    static inline float hapticTimer = 0;

private:
    engine::Routine HapticSequence(float duration, int HapticsPerSecond, int strength);

    // Thin calls through the bridge, choosing between the effect calls of API
    // level 26 and the older duration-only ones.
    int getSDKInt() const;
    bool HasAmplituideControl() const;
    void CreateOneShot(int64_t milliseconds, int amplitude);
    void CreateOneShot(int64_t milliseconds);
    void CreateWaveform(std::span<const int64_t> timings, int repeat);
    void CreateWaveform(std::span<const int64_t> timings, std::span<const int> amplitudes, int repeat);
    void OldVibrate(int64_t milliseconds);
    void OldVibrate(std::span<const int64_t> pattern, int repeat);
    bool HasVibrator() const;
    void Cancel();

    std::shared_ptr<engine::VibrationBridge> vibrator; // null: nothing to vibrate
    int defaultAmplitude = -1; // the device's default strength, read from API level 26
};
