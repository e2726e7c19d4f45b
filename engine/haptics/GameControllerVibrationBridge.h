#pragma once
// Vibration on a desktop: the rumble of the first connected game controller
// that has one. Without such a controller every vibration does nothing, and a
// controller plugged in later is picked up by the next vibration.

#include "engine/haptics/VibrationBridge.h"

struct _SDL_GameController;

namespace engine {

class GameControllerVibrationBridge final : public VibrationBridge {
public:
    GameControllerVibrationBridge();
    ~GameControllerVibrationBridge() override;
    GameControllerVibrationBridge(const GameControllerVibrationBridge&) = delete;
    GameControllerVibrationBridge& operator=(const GameControllerVibrationBridge&) = delete;

    // A rumble has a strength, so the bridge answers like a device with effects.
    int ApiLevel() override { return EFFECTS_API_LEVEL; }
    bool HasVibrator() override;
    bool HasAmplitudeControl() override { return HasVibrator(); }
    int DefaultAmplitude() override { return DEFAULT_AMPLITUDE; }

    void OneShot(int64_t milliseconds, int amplitude) override;
    // A rumble takes one strength at a time, so a waveform plays as one rumble
    // over its whole length at its strongest step, once.
    void Waveform(std::span<const int64_t> timings, int repeat) override;
    void Waveform(std::span<const int64_t> timings, std::span<const int> amplitudes, int repeat) override;
    // At full strength, as the vibrators of that call's time had no other.
    void Vibrate(int64_t milliseconds) override;
    void Vibrate(std::span<const int64_t> pattern, int repeat) override;
    void Cancel() override;

    // The 16-bit motor strength for an amplitude: DEFAULT_AMPLITUDE is full
    // strength, 0 or less is off, 1..MAX_AMPLITUDE scale up to 0xFFFF.
    static uint16_t MotorStrength(int amplitude);

private:
    // The controller to rumble, opened on demand; null when none is connected.
    _SDL_GameController* Controller();
    void Rumble(int64_t milliseconds, int amplitude);

    bool ready = false; // the controller subsystem started
    _SDL_GameController* controller = nullptr;
};

} // namespace engine
