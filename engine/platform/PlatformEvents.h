#pragma once
// Platform events at the start of every frame (SDL2): quit; the application
// going to the background (or the window being minimised) and coming back,
// which reach every component as OnApplicationPause(true/false); the mouse,
// touches and keys, fed to the world's Input. Going away releases every held
// pointer and key before the pause is told (so is losing the focus, without
// a pause). Headless runs have no SDL: a quit signal (SIGINT, SIGTERM) stands
// in for the quit event, and input comes from whoever feeds Input.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/World.h"

namespace engine {

class PlatformEvents : public WorldSystem {
public:
    explicit PlatformEvents(World& world);
    ~PlatformEvents() override;

    // Reads SDL's events (false: only signals are watched).
    bool Start(bool useSdl);
    bool QuitRequested() const;
    // For hosts and tests without SDL.
    void RequestQuit();
    // Pausing releases every held pointer and key first (Input::ReleaseAll).
    void SetPaused(bool paused);
    bool Paused() const { return paused; }

    void OnPlatformEvents(World& world) override;

private:
    // Touch fingers get small pointer ids (1, 2, ...), reused once lifted.
    int FingerPointer(int64_t finger, bool assign);
    void ForgetFinger(int64_t finger);

    World& world;
    std::vector<std::pair<int64_t, int>> fingers;
    bool sdlStarted = false;
    bool paused = false;
};

} // namespace engine
