/*
 * Turns vibration requests into rumble on one SDL game controller. The vibration calls reduce
 * their arguments to one duration and one amplitude for Rumble, which asks Controller for a handle
 * and drives both motors at equal strength. The handle is kept between calls and replaced once its
 * controller is detached, so even HasVibrator can open or close a device.
 */
#include "engine/haptics/GameControllerVibrationBridge.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Waveform timings alternate off and on, starting with off.
int64_t TotalLength(std::span<const int64_t> timings)
{
    int64_t total = 0;
    // A negative time counts as zero instead of shortening the sum: {0, 100, -5, 200} gives 300.
    for (int64_t t : timings)
        total += std::max<int64_t>(t, 0);
    return total;
}

} // namespace

GameControllerVibrationBridge::GameControllerVibrationBridge()
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning("Controller rumble is unavailable: {}", SDL_GetError());
        // With ready still false, Controller answers null and the destructor does not quit a
        // subsystem that never started.
        return;
    }
    ready = true;
}

GameControllerVibrationBridge::~GameControllerVibrationBridge()
{
    // The handle must be closed while the subsystem that owns it is still running.
    if (controller)
        SDL_GameControllerClose(controller);
    if (ready)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

uint16_t GameControllerVibrationBridge::MotorStrength(int amplitude)
{
    // DEFAULT_AMPLITUDE is -1, so this test has to come before the one that turns 0 or less into
    // off.
    if (amplitude == DEFAULT_AMPLITUDE)
        return 0xFFFF;
    if (amplitude <= 0)
        return 0;
    // 255 * 257 == 0xFFFF, so the strongest amplitude drives the motor fully.
    return static_cast<uint16_t>(std::min(amplitude, MAX_AMPLITUDE) * 257);
}

SDL_GameController* GameControllerVibrationBridge::Controller()
{
    if (!ready)
        return nullptr;
    // Picks up controllers plugged in or pulled out since the last look, even
    // when nothing else pumps the platform's events.
    SDL_GameControllerUpdate();
    if (controller && SDL_GameControllerGetAttached(controller))
        return controller;
    // The held controller is gone; its handle must be closed and cleared, or the search below
    // would not run.
    if (controller) {
        SDL_GameControllerClose(controller);
        controller = nullptr;
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count && !controller; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        SDL_GameController* candidate = SDL_GameControllerOpen(i);
        if (!candidate)
            continue;
        // Only a controller with rumble is kept, and the loop then ends. Others are closed at once
        // so that their handles do not leak.
        if (SDL_GameControllerHasRumble(candidate))
            controller = candidate;
        else
            SDL_GameControllerClose(candidate);
    }
    return controller;
}

bool GameControllerVibrationBridge::HasVibrator() { return Controller() != nullptr; }

void GameControllerVibrationBridge::Rumble(int64_t milliseconds, int amplitude)
{
    if (milliseconds <= 0)
        return;
    SDL_GameController* target = Controller();
    if (!target)
        return;
    const uint16_t strength = MotorStrength(amplitude);
    // SDL takes a 32-bit duration; capping first keeps a longer one from wrapping round to a short
    // rumble.
    const auto duration = static_cast<Uint32>(std::min<int64_t>(milliseconds, SDL_MAX_UINT32));
    if (SDL_GameControllerRumble(target, strength, strength, duration) != 0)
        Log::Warning("Controller rumble failed: {}", SDL_GetError());
}

void GameControllerVibrationBridge::OneShot(int64_t milliseconds, int amplitude) { Rumble(milliseconds, amplitude); }

void GameControllerVibrationBridge::Waveform(std::span<const int64_t> timings, int /*repeat*/)
{
    Rumble(TotalLength(timings), DEFAULT_AMPLITUDE);
}

void GameControllerVibrationBridge::Waveform(std::span<const int64_t> timings, std::span<const int> amplitudes,
                                             int /*repeat*/)
{
    int strongest = 0;
    for (int a : amplitudes)
        strongest = std::max(strongest, std::min(a, MAX_AMPLITUDE));
    // When no step is above 0 nothing is sent, so a rumble already running goes on.
    if (strongest > 0)
        Rumble(TotalLength(timings), strongest);
}

void GameControllerVibrationBridge::Vibrate(int64_t milliseconds) { Rumble(milliseconds, MAX_AMPLITUDE); }

void GameControllerVibrationBridge::Vibrate(std::span<const int64_t> pattern, int /*repeat*/)
{
    Rumble(TotalLength(pattern), MAX_AMPLITUDE);
}

void GameControllerVibrationBridge::Cancel()
{
    // Only a controller already rumbling can be stopped; do not open one for it.
    if (controller && SDL_GameControllerGetAttached(controller))
        SDL_GameControllerRumble(controller, 0, 0, 0);
}

} // namespace engine
