#pragma once
// Platform events at the start of every frame (SDL2): quit, and the
// application going to the background and coming back, which reach every
// component as OnApplicationPause(true/false). Headless runs have no SDL: a
// quit signal (SIGINT, SIGTERM) stands in for the quit event.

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
    void SetPaused(bool paused);
    bool Paused() const { return paused; }

    void OnPlatformEvents(World& world) override;

private:
    World& world;
    bool sdlStarted = false;
    bool paused = false;
};

} // namespace engine
