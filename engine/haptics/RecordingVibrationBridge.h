#pragma once
// A vibrator that vibrates nothing and remembers every request, for tests and
// headless runs. The device it pretends to be is set through its fields.

#include <functional>
#include <vector>

#include "engine/haptics/VibrationBridge.h"

namespace engine {

class RecordingVibrationBridge final : public VibrationBridge {
public:
    enum class Kind { OneShot, Waveform, Vibrate, VibratePattern, Cancel };

    struct Request {
        Kind kind = Kind::Vibrate;
        int64_t milliseconds = 0; // OneShot and Vibrate
        int amplitude = 0;        // OneShot
        std::vector<int64_t> timings;
        std::vector<int> amplitudes; // Waveform with amplitudes
        int repeat = -1;
        double realTime = 0; // when it was asked for, from `now`

        bool operator==(const Request&) const = default;
    };

    int ApiLevel() override { return apiLevel; }
    bool HasVibrator() override { return hasVibrator; }
    bool HasAmplitudeControl() override { return apiLevel >= EFFECTS_API_LEVEL && amplitudeControl; }
    int DefaultAmplitude() override { return defaultAmplitude; }

    void OneShot(int64_t milliseconds, int amplitude) override;
    void Waveform(std::span<const int64_t> timings, int repeat) override;
    void Waveform(std::span<const int64_t> timings, std::span<const int> amplitudes, int repeat) override;
    void Vibrate(int64_t milliseconds) override;
    void Vibrate(std::span<const int64_t> pattern, int repeat) override;
    void Cancel() override;

    // The device.
    int apiLevel = EFFECTS_API_LEVEL;
    bool hasVibrator = true;
    bool amplitudeControl = true;
    int defaultAmplitude = DEFAULT_AMPLITUDE;
    // Stamps each request; tests point it at their clock.
    std::function<double()> now;

    std::vector<Request> requests;

private:
    void Record(Request request);
};

const char* ToString(RecordingVibrationBridge::Kind kind);

} // namespace engine
