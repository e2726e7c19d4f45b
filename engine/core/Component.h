#pragma once
// A component on a scene object, with the steps the frame calls on it.

#include <cstdint>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class SceneObject;
class Transform;
class BoxCollider;
class World;

class Component : public Object {
    ENGINE_OBJECT(Component)
public:
    ~Component() override;

    SceneObject& GetObject() const { return *owner; }
    Transform& GetTransform() const;
    const std::string& Name() const override;
    void SetName(std::string newName) override;

    bool Enabled() const { return (flags & ENABLED) != 0; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and its creation step has run.
    bool IsActiveAndEnabled() const { return (flags & LIVE_MASK) == LIVE_MASK && !(flags & DESTROYING); }
    // A destroy has been asked for (it may not have happened yet).
    bool IsDestroying() const { return (flags & DESTROYING) != 0; }
    bool HasStarted() const { return (flags & STARTED) != 0; }
    // The first-frame step runs again when the component next comes to life,
    // as on a new component: for a copy kept switched off to be used again.
    // Does nothing to a component that is live now until it comes to life again.
    void RestartFirstFrame() { Set(STARTED, false); }
    bool IsCreated() const { return (flags & CREATED) != 0; }

    // Order among components: execution priority, then creation.
    int ExecutionPriority() const { return Type().executionPriority; }
    uint64_t CreationIndex() const { return creationIndex; }

    // Starts a timed routine on this component; it stops when the component is
    // destroyed or its object is deactivated. Runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const;

    // Steps, called by the engine in this order over a component's life.
    // The framework's creation step runs right before OnCreate, so a base
    // class of the framework does its part (a service registers itself)
    // whether or not a subclass's OnCreate calls its base. Only framework
    // bases override it, and mark it final.
    virtual void OnFrameworkCreate() {}
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Around the authored values being written out or read in.
    virtual void OnBeforeSerialize() {}
    virtual void OnAfterDeserialize() {}
    // When a template is loaded, on a scratch instance of each of its
    // components with the authored values read in, never in the world:
    // reads what copies of it will show (a model, a sprite, glyphs) into the
    // caches the copies use, so the first copy made in play reads nothing.
    virtual void OnPreload() {}
    // Trigger volumes: `other` is the collider on the other object.
    virtual void OnTriggerEnter(BoxCollider& /*other*/) {}
    virtual void OnTriggerStay(BoxCollider& /*other*/) {}
    virtual void OnTriggerLeave(BoxCollider& /*other*/) {}
    // The application went to the background (true) or came back (false), or is quitting.
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Which of the per-step hooks this component's class overrides; the frame
    // only walks components that have the step.
    enum Hooks : uint8_t {
        HOOK_PHYSICS = 1 << 0,
        HOOK_FRAME = 1 << 1,
        HOOK_LATE = 1 << 2,
        HOOK_ALL = HOOK_PHYSICS | HOOK_FRAME | HOOK_LATE,
    };
    uint8_t HookMask() const { return hooks; }
    static constexpr bool isComponentClass = true;

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;

    enum Flags : uint8_t {
        CREATED = 1 << 0,
        ENABLED = 1 << 1,
        OBJECT_ACTIVE = 1 << 2, // mirrors the object's active-in-hierarchy
        STARTED = 1 << 3,
        START_QUEUED = 1 << 4,
        DESTROYING = 1 << 5,
        HAS_ROUTINES = 1 << 6, // has started a routine (they stop when it goes)
        AWAITING_ACTIVATION = 1 << 7, // added inside an activation batch that has not reached it yet
        LIVE_MASK = CREATED | ENABLED | OBJECT_ACTIVE,
    };
    bool Has(uint8_t f) const { return (flags & f) != 0; }
    void Set(uint8_t f, bool on) { flags = on ? (flags | f) : (flags & ~f); }

    SceneObject* owner = nullptr;
    uint64_t creationIndex = 0;
    uint8_t flags = ENABLED;
    uint8_t hooks = HOOK_ALL;
};

// The hooks class T overrides, worked out at compile time: `&T::OnFrame` has
// the type of the class that last declared it.
template <class T>
constexpr uint8_t HookMaskOf()
{
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>)
        m |= Component::HOOK_PHYSICS;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>)
        m |= Component::HOOK_FRAME;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>)
        m |= Component::HOOK_LATE;
    return m;
}

} // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const
{
    return owner->template GetComponent<T>();
}
} // namespace engine
