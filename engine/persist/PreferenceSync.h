#pragma once
// Makes every pause and the quit wait until the shared preference store has
// every write on disk (and try again a write that failed). Systems hear of a
// pause or quit after the components, so whatever a component stores then
// is included.
//
//   world.System<engine::PreferenceSync>();

#include "engine/core/World.h"

namespace engine {

class PreferenceSync : public WorldSystem {
public:
    explicit PreferenceSync(World&) {}
    void OnApplicationPause(World&, bool paused) override;
    void OnApplicationQuit(World&) override;
};

} // namespace engine
