#pragma once
// Copies of effect templates (particle bursts), kept for reuse so that an
// effect shown again and again stops building objects each time.
//
// Take() hands out a copy placed where asked: a copy of the same template
// whose effects have all ended (every particle system stopped emitting and
// its particles died), or a new one. A reused copy starts as a new copy
// would: it is switched off and on again (its particle systems clear and
// play, as on awake), every object of the tree gets back the local
// placement and active flag it was built with, tweens on them are killed,
// and a particle system with a fixed `randomSeed` draws its numbers from
// the start again (one seeded from its identity keeps drawing, as a new
// copy would draw other numbers). Settings written on a copy's components
// are not put back: a copy taken from a pool is only placed and let run.
//
// A copy destroyed by someone else leaves the pool. The pool never
// destroys copies; they go with their scene.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleSystem;
class SceneObject;
class SceneTemplate;
class Transform;
} // namespace engine

class EffectPool {
public:
    // One run of a copy: each Take() starts one.
    struct Run {
        engine::Ref<engine::SceneObject> root;
        uint32_t number = 0;
        engine::SceneObject* Get() const { return root.Get(); }
    };

    // A running copy of `effect` at `position` and `rotation` (world), under
    // `parent` when given; an empty run, with an error logged, when no copy
    // can be built.
    Run Take(const engine::SceneTemplate& effect, engine::Vec3 position, engine::Quat rotation,
             engine::Transform* parent = nullptr);
    // Whether the copy of `run` has not been handed out again since (what
    // someone does to a run later, such as cutting it short, must not reach
    // the next run of the same copy).
    bool IsLatest(const Run& run) const;

    // Copies kept (running or ended).
    int Size() const { return static_cast<int>(copies.size()); }

private:
    struct Part {
        engine::Ref<engine::SceneObject> object;
        engine::Vec3 localPosition;
        engine::Quat localRotation;
        engine::Vec3 localScale;
        bool active = true;
    };
    struct Copy {
        const engine::SceneTemplate* source = nullptr;
        std::vector<Part> parts; // the root first, then its tree depth first
        std::vector<engine::Ref<engine::ParticleSystem>> effects;
        uint32_t runs = 0;
    };

    static bool Ended(const Copy& copy);
    static bool Intact(const Copy& copy);
    static void Restart(Copy& copy, engine::Vec3 position, engine::Quat rotation, engine::Transform* parent);
    void Keep(const engine::SceneTemplate& effect, engine::SceneObject& root);

    std::vector<Copy> copies;
};
