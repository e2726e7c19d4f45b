#pragma once
// The world: scenes, their objects, and the frame that drives their components.
//
// One frame, always in this order:
//  1. platform events (systems), and work posted from other threads;
//  2. first-frame steps of components enabled since the last frame;
//  3. physics: for each whole fixed step of scaled time, every component's
//     physics step, then the systems' (trigger detection);
//  4. per-frame steps;
//  5. routines waiting on time, frames or a condition;
//  6. systems' advance step (tweens);
//  7. after-update steps, then the systems' (damped constraints, cameras);
//  8. drawing (systems);
//  9. end of frame: end-of-frame routines, due destroys, systems' end step
//     (scene activation).

#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/Routine.h"
#include "engine/core/StepList.h"

namespace engine {

class Component;
class Object;
class Scene;
class SceneObject;
class Transform;
class World;

struct Time {
    float deltaTime = 0;         // scaled, capped; the fixed step inside physics steps
    float unscaledDeltaTime = 0; // real
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0;         // scaled seconds since the world began
    double unscaledTime = 0; // real seconds since the clock began
    double fixedTime = 0;
    int64_t frameCount = 0;
    bool inPhysicsStep = false;
};

// Engine services that take part in the frame (triggers, tweens, the scene
// loader, drawing). Each stage is called once per frame (the physics one once
// per fixed step), systems in the order they were added.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void OnPlatformEvents(World&) {}
    virtual void OnAfterPhysicsStep(World&) {}
    virtual void OnAdvance(World&) {}
    virtual void OnAfterLateFrame(World&) {}
    virtual void OnDraw(World&) {}
    virtual void OnEndOfFrame(World&) {}
    // Right before a component's destruction step.
    virtual void OnComponentDestroyed(Component&) {}
    virtual void OnApplicationPause(World&, bool /*paused*/) {}
    virtual void OnApplicationQuit(World&) {}
};

class World {
public:
    // What the world does with its components' steps: a world for authoring
    // tools holds them all (nothing is created, enabled or stepped).
    enum class ComponentSteps { Run, Never };

    // The world becomes the current one until it is destroyed.
    explicit World(Clock& clock, ComponentSteps steps = ComponentSteps::Run);
    ~World();
    World(const World&) = delete;

    static World& Current();
    static World* TryCurrent();

    Clock& GetClock() const { return clock; }
    Time time;

    // --- objects
    // In `scene`, or the active scene.
    SceneObject* CreateObject(std::string name = "New Object", Scene* scene = nullptr);
    // Deferred to the end of the frame (or `delay` scaled seconds later).
    void Destroy(Object* target, float delay = 0.0f);
    void DestroyImmediate(Object* target);
    // Moves a root object (with its children) into the persistent scene.
    void DontDestroyOnLoad(SceneObject* object);

    // While one is open, components added to the world wait; when the
    // outermost closes they come to life together: creation and enable steps
    // in execution-priority order, then creation order. Scopes nest.
    class ActivationBatch {
    public:
        explicit ActivationBatch(World& world);
        ~ActivationBatch();
        ActivationBatch(const ActivationBatch&) = delete;
        ActivationBatch& operator=(const ActivationBatch&) = delete;

    private:
        World& world;
        bool outermost;
    };
    bool InActivationBatch() const { return activationOpen; }

    // --- scenes
    // A scene that is still to be loaded (`loaded` false) becomes the active
    // one only once it has loaded.
    Scene* CreateScene(std::string name, bool loaded = true);
    // A scene for template objects (see Scene::IsTemplateStore); not listed
    // among the loaded scenes.
    Scene* CreateTemplateStore(std::string name);
    Scene* ActiveScene() const { return activeScene; }
    bool SetActiveScene(Scene* scene);
    // The scene of objects that survive loads and unloads (made on first use).
    Scene* PersistentScene();
    // Scenes in load order, the persistent one excluded.
    const std::vector<Scene*>& LoadedScenes() const { return sceneOrder; }
    Scene* FindScene(uint32_t id) const;
    // Destroys the scene's objects now and forgets the scene.
    void UnloadSceneImmediate(Scene* scene);

    // Every component of the world's objects, in creation order.
    template <class T>
    void FindComponents(std::vector<T*>& out, bool includeInactive = false) const;
    // The objects in creation order.
    const ObjectTable& Objects() const { return objects; }

    // --- the frame
    void Frame();
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    RoutineScheduler& Routines() { return routines; }

    // --- application
    void NotifyPause(bool paused);
    void NotifyQuit();

    // --- systems
    template <class T>
    T& System()
    {
        for (auto& s : systems)
            if (auto* t = dynamic_cast<T*>(s.get()))
                return *t;
        auto sys = std::make_unique<T>(*this);
        T& ref = *sys;
        systems.push_back(std::move(sys));
        return ref;
    }
    template <class T>
    T* FindSystem() const
    {
        for (auto& s : systems)
            if (auto* t = dynamic_cast<T*>(s.get()))
                return t;
        return nullptr;
    }

private:
    friend class SceneObject;
    friend class Component;

    // Everything destroyed while one is open goes together (see World.cpp).
    class DestroyBatch {
    public:
        explicit DestroyBatch(World& world);
        ~DestroyBatch();
        DestroyBatch(const DestroyBatch&) = delete;
        DestroyBatch& operator=(const DestroyBatch&) = delete;
        // Runs the destroy steps of `target` (and of its children) now.
        void Add(Object* target);

    private:
        void DestroyTree(SceneObject& root);
        void DestroyComponent(Component& c);
        // Stops the batch's routines, unlists and frees, until nothing more goes.
        void Close();
        World& world;
        bool outermost;
    };

    // Called by SceneObject and Component.
    void Register(Component* c);
    void OnObjectActiveChanged(SceneObject& object, bool active);
    void OnComponentEnabledChanged(Component& c, bool enabled);

    bool Runs(const SceneObject& object) const;
    void Activate(Component* c); // creation (if due) and enable
    void QueueFirstFrame(Component* c);
    void RunFirstFrames();
    template <class Fn>
    void WalkLive(StepList& list, Fn&& fn);
    template <class Fn>
    void ForEachComponent(Fn&& fn);

    Clock& clock;
    const ComponentSteps steps;
    ObjectTable objects;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<Scene*> sceneOrder;
    Scene* activeScene = nullptr;
    Scene* persistentScene = nullptr;
    uint32_t nextSceneId = 1;
    uint64_t nextCreationIndex = 1;

    // The per-step hooks' lists.
    StepList physicsSteps, frameSteps, lateSteps;

    // Side lists hold handles: what is freed meanwhile reads as empty, so a
    // destroy never has to visit them.
    std::vector<ObjectHandle> firstFrameQueue;
    struct FirstFrame {
        int priority;
        uint64_t creation;
        Component* component;
        ObjectHandle handle;
    };
    std::vector<FirstFrame> firstFrameScratch;
    bool activationOpen = false;
    std::vector<ObjectHandle> awaitingActivation;
    // The outermost activation batch's lists, kept for their storage.
    std::vector<ObjectHandle> activationTaken;
    std::vector<Component*> activationSorted;
    // SceneObject::UpdateActiveInHierarchy's walk, kept so that activations
    // do not allocate; a walk started from a hook stacks above the one that
    // runs the hook.
    std::vector<std::pair<SceneObject*, bool>> activeWalk;

    // What the open destroy batch has taken; kept between batches for the
    // capacity.
    bool destroyOpen = false;
    struct Doomed {
        std::vector<Component*> components;              // to leave the step lists
        std::vector<std::unique_ptr<Component>> alone;   // destroyed without their object
        std::vector<SceneObject*> objects;
        std::vector<ObjectHandle> routineOwners;
        std::vector<ObjectHandle> stopping; // routineOwners while their routines stop
        std::vector<SceneObject*> freeing;
    } doomed;
    // DestroyBatch::DestroyTree's walk, kept so that destroying allocates
    // nothing once these have grown: an object being visited, and the
    // children it had when the walk reached it (a range of destroyChildren).
    // A walk started from a destroy step works above the one that ran it.
    struct DestroyVisit {
        SceneObject* object;
        size_t first, end, next;
    };
    std::vector<DestroyVisit> destroyWalk;
    std::vector<Transform*> destroyChildren;

    struct PendingDestroy {
        ObjectHandle target;
        double due;
    };
    std::vector<PendingDestroy> pendingDestroys;
    double fixedAccumulator = 0;

    RoutineScheduler routines;
    std::vector<std::unique_ptr<WorldSystem>> systems;
};

// Shorthands on the current world.
inline Time& GetTime() { return World::Current().time; }
void Destroy(Object* target, float delay = 0.0f);
void DestroyImmediate(Object* target);

} // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {
template <class T>
void World::FindComponents(std::vector<T*>& out, bool includeInactive) const
{
    for (const auto& o : objects) {
        if (!includeInactive && !o->ActiveInHierarchy())
            continue;
        o->template GetComponents<T>(out);
    }
}

} // namespace engine
