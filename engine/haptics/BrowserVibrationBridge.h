#pragma once
// Vibration in a browser: the page's navigator.vibrate, which phones' browsers
// offer (others have none, and every call does nothing). It takes durations
// and patterns but no strength, so it answers like a vibrator without
// amplitude control, and the caller picks the duration-only calls.

#include "engine/haptics/VibrationBridge.h"

namespace engine {

class BrowserVibrationBridge final : public VibrationBridge {
public:
    int ApiLevel() override { return EFFECTS_API_LEVEL; }
    bool HasVibrator() override;
    bool HasAmplitudeControl() override { return false; }
    int DefaultAmplitude() override { return DEFAULT_AMPLITUDE; }

    // Strength is not the page's to choose: effects play as their durations.
    void OneShot(int64_t milliseconds, int amplitude) override;
    void Waveform(std::span<const int64_t> timings, int repeat) override;
    void Waveform(std::span<const int64_t> timings, std::span<const int> amplitudes, int repeat) override;
    void Vibrate(int64_t milliseconds) override;
    // The page cannot loop a pattern: a repeating one plays once.
    void Vibrate(std::span<const int64_t> pattern, int repeat) override;
    void Cancel() override;
};

} // namespace engine
