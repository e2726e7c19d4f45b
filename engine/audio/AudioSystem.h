#pragma once
// The world's side of the sound output: starts opening the program's output
// on first use and, while that output is the loopback one, mixes as much sound
// as each frame lasted, so that sounds play in time with the frames. A frame
// in which nothing plays and nobody captures the output mixes nothing.

#include "engine/core/World.h"

namespace engine {

class AudioSystem : public WorldSystem {
public:
    // With a stepped clock (tests, headless runs) the output is the loopback
    // one, so that what is heard follows the frames exactly; otherwise the
    // sound device, or the loopback output where there is none.
    explicit AudioSystem(World& world);

    // Mixes at the end of the frame, after every routine of the frame has set
    // its volumes: the frame's sound is heard with the frame's settings.
    void OnEndOfFrame(World& world) override;
    void OnApplicationPause(World& world, bool paused) override;

private:
    double pendingFrames = 0; // sample frames owed to the output, fractions kept
};

} // namespace engine
