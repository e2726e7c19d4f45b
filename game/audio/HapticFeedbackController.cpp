#include "game/audio/HapticFeedbackController.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/haptics/VibrationBridge.h"

using namespace engine;

ENGINE_DEFINE_TYPE(HapticFeedbackController, Component)
{
    t.Field<&HapticFeedbackController::useHaptic>("useHaptic");
    t.Field<&HapticFeedbackController::limitHapticsCount>("limitHapticsCount");
    t.Field<&HapticFeedbackController::hapticPerSecond>("hapticPerSecond");
}

namespace {

Ref<HapticFeedbackController> instance;

HapticFeedbackController::BridgeFactory& Factory()
{
    static HapticFeedbackController::BridgeFactory factory;
    return factory;
}

// 1 / perSecond as a float division: no vibrations a second means an endless delay.
float Interval(int perSecond)
{
    return perSecond == 0 ? std::numeric_limits<float>::infinity() : 1.0f / static_cast<float>(perSecond);
}

} // namespace

HapticFeedbackController* HapticFeedbackController::Instance()
{
    HapticFeedbackController* current = instance.Get();
    return current && !current->IsDestroying() ? current : nullptr;
}

void HapticFeedbackController::SetBridgeFactory(BridgeFactory factory) { Factory() = std::move(factory); }

HapticPulse HapticFeedbackController::PulseForStrength(int strength)
{
    if (strength <= 0)
        return {25, 50};
    if (strength == 1)
        return {50, 60};
    return {75, 75};
}

void HapticFeedbackController::OnCreate()
{
    HapticFeedbackController* current = Instance();
    if (current && current != this) {
        Log::Info(this, "Haptic Feedback Object Already Exists");
        engine::Destroy(&GetObject());
        // The rest of the creation still runs: the shared delay and timer take
        // the duplicate's values.
    } else {
        instance = this;
    }

    hapticDelay = Interval(hapticPerSecond);
    hapticTimer = 0;

    vibrator = Factory() ? Factory()() : VibrationBridge::ForThisPlatform();
    if (getSDKInt() >= VibrationBridge::EFFECTS_API_LEVEL)
        defaultAmplitude = vibrator->DefaultAmplitude();
}

void HapticFeedbackController::OnFrame()
{
    // Only the live instance counts the shared timer down, so that it runs at
    // the speed of game time whatever else is in the scene.
    if (Instance() == this && limitHapticsCount && useHaptic)
        hapticTimer -= GetObject().GetWorld().time.deltaTime;
}

void HapticFeedbackController::MakeHapticFeedback(int strength)
{
    if ((hapticTimer > 0 && limitHapticsCount) || !useHaptic)
        return;
    // Set with the rate limit off as well; it then never counts down and never
    // holds anything back.
    hapticTimer = hapticDelay;
    const HapticPulse pulse = PulseForStrength(strength);
    CreateOneShot(pulse.milliseconds, pulse.amplitude);
}

void HapticFeedbackController::MakeHapticSequence(float duration, int HapticsPerSecond, int strength)
{
    StartRoutine(HapticSequence(duration, HapticsPerSecond, strength));
}

Routine HapticFeedbackController::HapticSequence(float duration, int HapticsPerSecond, int strength)
{
    const float delay = Interval(HapticsPerSecond);
    const float count = duration * static_cast<float>(HapticsPerSecond);
    for (int64_t j = 0; static_cast<float>(j) < count; ++j) {
        MakeHapticFeedback(strength);
        co_await WaitRealSeconds{delay};
    }
}

// --- the bridge

int HapticFeedbackController::getSDKInt() const { return vibrator ? vibrator->ApiLevel() : 0; }

bool HapticFeedbackController::HasAmplituideControl() const
{
    if (getSDKInt() < VibrationBridge::EFFECTS_API_LEVEL)
        return false;
    return vibrator->HasAmplitudeControl();
}

void HapticFeedbackController::CreateOneShot(int64_t milliseconds, int amplitude)
{
    if (HasAmplituideControl())
        vibrator->OneShot(milliseconds, amplitude);
    else
        OldVibrate(milliseconds);
}

void HapticFeedbackController::CreateOneShot(int64_t milliseconds)
{
    if (HasAmplituideControl())
        CreateOneShot(milliseconds, defaultAmplitude);
    else
        OldVibrate(milliseconds);
}

void HapticFeedbackController::CreateWaveform(std::span<const int64_t> timings, int repeat)
{
    if (getSDKInt() < VibrationBridge::EFFECTS_API_LEVEL)
        OldVibrate(timings, repeat);
    else
        vibrator->Waveform(timings, repeat);
}

void HapticFeedbackController::CreateWaveform(std::span<const int64_t> timings, std::span<const int> amplitudes,
                                              int repeat)
{
    // Below API level 26 there is no way to vary the strength: the pattern
    // plays at the device's only one.
    if (getSDKInt() < VibrationBridge::EFFECTS_API_LEVEL)
        OldVibrate(timings, repeat);
    else
        vibrator->Waveform(timings, amplitudes, repeat);
}

void HapticFeedbackController::OldVibrate(int64_t milliseconds)
{
    if (vibrator)
        vibrator->Vibrate(milliseconds);
}

void HapticFeedbackController::OldVibrate(std::span<const int64_t> pattern, int repeat)
{
    if (vibrator)
        vibrator->Vibrate(pattern, repeat);
}

bool HapticFeedbackController::HasVibrator() const { return vibrator && vibrator->HasVibrator(); }

void HapticFeedbackController::Cancel()
{
    if (vibrator)
        vibrator->Cancel();
}
