#pragma once
// Evaluates every enabled rig builder once a frame, after the after-update
// steps, so constraints see where gameplay and cameras left their sources.

#include "engine/anim/ComponentList.h"
#include "engine/core/World.h"

namespace engine {

class RigBuilder;

class RigSystem : public WorldSystem {
public:
    explicit RigSystem(World& world) : world(world) {}

    void Add(RigBuilder& builder) { builders.Add(&builder); }
    void Remove(RigBuilder& builder) { builders.Remove(&builder); }

    void OnAfterLateFrame(World&) override;

private:
    World& world;
    ComponentList<RigBuilder> builders;
};

} // namespace engine
