#pragma once
// Advances every enabled animator once a frame, after the per-frame steps and
// the routines, so parameters set there show in the same frame, and before
// the after-update steps, which see the new states.

#include "engine/anim/ComponentList.h"
#include "engine/core/World.h"

namespace engine {

class Animator;

class AnimatorSystem : public WorldSystem {
public:
    explicit AnimatorSystem(World& world) : world(world) {}

    void Add(Animator& animator) { animators.Add(&animator); }
    void Remove(Animator& animator) { animators.Remove(&animator); }

    void OnAdvance(World&) override;

private:
    World& world;
    ComponentList<Animator> animators;
};

} // namespace engine
