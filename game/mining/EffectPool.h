#pragma once
// Copies of templates kept for reuse, so that what play shows again and again
// is built once, at load, instead of each time.
//
// BuiltCopy records a copy's tree as it was built and puts it back so on
// reuse. EffectPool keeps copies of effect templates (particle bursts) and
// hands out ended ones.
//
// EffectPool::Take() hands out a copy placed where asked: a copy of the same
// template whose effects have all ended (every particle system stopped
// emitting and its particles died), or a new one. A reused copy starts as a
// new copy would: it is switched off and on again (its particle systems clear
// and play, as on awake), every object of the tree gets back the local
// placement and active flag it was built with and every component its
// enabled flag and its first-frame step, tweens on them are killed, and a
// particle system with a fixed `randomSeed` draws its numbers from the start
// again (one seeded from its identity keeps drawing, as a new copy would draw
// other numbers). Other settings written on a copy's components are not put
// back: a copy taken from a pool is only placed and let run.
//
// Fill() builds the copies play will need ahead, switched off (at load,
// where building is cheap to hide); Take() builds more only when all are
// busy.
//
// A copy destroyed by someone else leaves the pool. The pool never destroys
// copies; they go with their scene.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleSystem;
class SceneObject;
class SceneTemplate;
class Transform;
} // namespace engine

// A copy of a template and what it looked like when it was built: each
// object's local placement and active flag, each component's enabled flag.
class BuiltCopy {
public:
    // Records `root`'s tree as it is now (right after it was built).
    explicit BuiltCopy(engine::SceneObject& root);

    // Null once the root is gone.
    engine::SceneObject* Root() const { return parts.front().object.Get(); }
    // Every object of the tree is still there and none is being destroyed.
    bool Intact() const;
    // Every component of the tree, the root's first, then depth first.
    template <class T>
    void Find(std::vector<engine::Ref<T>>& out) const;

    // Switches the root off and puts the tree back as built (tweens on its
    // objects killed, and each component's first-frame step to run again
    // when it next comes to life); the root stays off. Only on an intact copy.
    void Reset();
    // The root under `parent` at `position` and `rotation` (world), then
    // switched on if it was built on: its components' enable steps run now.
    void Place(engine::Vec3 position, engine::Quat rotation, engine::Transform* parent);

private:
    struct Part {
        engine::Ref<engine::SceneObject> object;
        engine::Vec3 localPosition;
        engine::Quat localRotation;
        engine::Vec3 localScale;
        bool active = true;
    };
    struct Switch {
        engine::Ref<engine::Component> component;
        bool enabled = true;
    };
    std::vector<Part> parts; // the root first, then its tree depth first
    std::vector<Switch> switches;
};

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
    // Builds copies of `effect`, switched off, until the pool holds `count`
    // of them (running or not); a copy that cannot be built ends the filling.
    void Fill(const engine::SceneTemplate& effect, int count);

    // Copies kept (running or ended), of any template or of `effect`.
    int Size() const { return static_cast<int>(copies.size()); }
    int Size(const engine::SceneTemplate& effect) const;

private:
    struct Copy {
        Copy(const engine::SceneTemplate& source, engine::SceneObject& root);
        const engine::SceneTemplate* source = nullptr;
        BuiltCopy built;
        std::vector<engine::Ref<engine::ParticleSystem>> effects;
        uint32_t runs = 0;
    };

    static bool Ended(const Copy& copy);

    std::vector<Copy> copies;
};

template <class T>
void BuiltCopy::Find(std::vector<engine::Ref<T>>& out) const
{
    for (const Switch& s : switches)
        if (T* c = dynamic_cast<T*>(s.component.Get()))
            out.emplace_back(c);
}
