// The world: creation of objects, components and scenes, and the frame.
// Destruction is in WorldDestroy.cpp, the step lists in StepList.cpp.
//
// What holds at every point between two calls into the world:
// - Order. Everything that calls components in turn (the step lists, the
//   first-frame steps, an activation batch) goes by execution priority, then
//   creation index. Both are fixed when a component is added.
// - Listing. A component that runs (not on a template object, not in a world
//   whose steps never run) is in the step list of each per-step hook its
//   class overrides from the moment it is added until its destroy batch
//   closes. The step lists never hold freed memory.
// - Life. A component's creation step runs once, when it is first on an
//   active object and not awaiting an activation batch; its enable step only
//   after that, once per change to enabled-on-an-active-object. Its first
//   frame step runs once, before its first physics or frame step. A component
//   with its DESTROYING flag set is never called again (apart from the
//   destroy steps that set it).
// - Destruction. Every destroy, scene unload and the world's teardown goes
//   through a DestroyBatch. While one is open nothing is freed: destroy steps
//   run as things are added, and a step that destroys more adds to the same
//   batch. When the outermost closes, the batch's routines stop, its
//   components leave the step lists, then its memory goes (and with it every
//   handle to it), repeated until nothing more was destroyed on the way.
// - Side lists (the first-frame queue, the activation batch's components)
//   hold handles, not pointers: what was freed meanwhile reads as empty, so a
//   destroy never has to visit them.
// - Walks. A walk over a step list sees the components listed when it began;
//   one added during it joins when the walk ends, one destroyed during it is
//   skipped.

#include "engine/core/World.h"

#include <algorithm>
#include <limits>

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
World* current = nullptr;

bool RunsBefore(const Component* a, const Component* b)
{
    const int pa = a->ExecutionPriority(), pb = b->ExecutionPriority();
    if (pa != pb)
        return pa < pb;
    return a->CreationIndex() < b->CreationIndex();
}
} // namespace

World::World(Clock& clock, ComponentSteps steps) : clock(clock), steps(steps)
{
    ENGINE_ASSERT(current == nullptr, "only one world at a time");
    current = this;
    // The bookkeeping lists of creating, activating and destroying, with room
    // for what a frame of play makes and destroys at once: they are kept
    // from frame to frame and grow only past that.
    constexpr size_t ROOM = 256;
    for (auto* list : {&firstFrameQueue, &awaitingActivation, &activationTaken, &doomed.routineOwners,
                       &doomed.stopping})
        list->reserve(ROOM);
    activationSorted.reserve(ROOM);
    firstFrameScratch.reserve(ROOM);
    activeWalk.reserve(ROOM);
    doomed.components.reserve(ROOM);
    doomed.alone.reserve(ROOM);
    doomed.objects.reserve(ROOM);
    doomed.freeing.reserve(ROOM);
    destroyWalk.reserve(ROOM);
    destroyChildren.reserve(ROOM);
    pendingDestroys.reserve(ROOM);
}

World::~World()
{
    // Destroy every object while the systems can still hear of it.
    std::vector<ObjectHandle> all;
    all.reserve(objects.size());
    for (const auto& o : objects)
        all.push_back(o->Handle());
    {
        DestroyBatch batch(*this);
        for (ObjectHandle h : all)
            batch.Add(Object::Resolve(h));
    }
    objects.Clear(); // made by the destroy steps themselves
    systems.clear();
    if (current == this)
        current = nullptr;
}

World& World::Current()
{
    ENGINE_ASSERT(current != nullptr, "no world exists");
    return *current;
}

World* World::TryCurrent() { return current; }

// ---------------------------------------------------------------- objects

SceneObject* World::CreateObject(std::string name, Scene* scene)
{
    if (!scene)
        scene = activeScene ? activeScene : CreateScene("Untitled");
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, scene));
    object->SetName(std::move(name));
    return objects.Add(std::move(object));
}

void World::Destroy(Object* target, float delay)
{
    if (!target)
        return;
    const double due = delay > 0.0f ? time.time + delay : -std::numeric_limits<double>::infinity();
    pendingDestroys.push_back({target->Handle(), due});
}

void World::DestroyImmediate(Object* target)
{
    DestroyBatch batch(*this);
    batch.Add(target);
}

void World::DontDestroyOnLoad(SceneObject* object)
{
    if (!object)
        return;
    if (object->GetTransform().Parent()) {
        Log::Warning(object, "Only root objects can survive scene loads");
        return;
    }
    object->SetSceneRecursive(PersistentScene());
}

Scene* World::PersistentScene()
{
    if (!persistentScene) {
        scenes.push_back(std::make_unique<Scene>(*this, nextSceneId++, "DontDestroyOnLoad"));
        persistentScene = scenes.back().get();
        persistentScene->persistent = true;
    }
    return persistentScene;
}

// ---------------------------------------------------------------- scenes

Scene* World::CreateScene(std::string name, bool loaded)
{
    scenes.push_back(std::make_unique<Scene>(*this, nextSceneId++, std::move(name)));
    Scene* s = scenes.back().get();
    s->loaded = loaded;
    sceneOrder.push_back(s);
    if (!activeScene && loaded)
        activeScene = s;
    return s;
}

Scene* World::CreateTemplateStore(std::string name)
{
    scenes.push_back(std::make_unique<Scene>(*this, nextSceneId++, std::move(name)));
    Scene* s = scenes.back().get();
    s->templateStore = true;
    s->valid = false;
    s->loaded = false;
    return s;
}

bool World::SetActiveScene(Scene* scene)
{
    if (!scene || !scene->IsValid() || scene->IsPersistent() || !scene->IsLoaded())
        return false;
    activeScene = scene;
    return true;
}

Scene* World::FindScene(uint32_t id) const
{
    for (const auto& s : scenes)
        if (s->Id() == id)
            return s.get();
    return nullptr;
}

void World::UnloadSceneImmediate(Scene* scene)
{
    if (!scene || !scene->IsValid() || scene->IsPersistent())
        return;
    // By handle: destroy steps may create objects.
    std::vector<ObjectHandle> roots;
    for (const auto& o : objects)
        if (o->GetScene() == scene && !o->GetTransform().Parent())
            roots.push_back(o->Handle());
    {
        DestroyBatch batch(*this);
        for (ObjectHandle h : roots)
            batch.Add(Object::Resolve(h));
    }
    scene->valid = false;
    scene->loaded = false;
    sceneOrder.erase(std::remove(sceneOrder.begin(), sceneOrder.end(), scene), sceneOrder.end());
    if (activeScene == scene) {
        activeScene = nullptr;
        for (Scene* s : sceneOrder)
            if (s->IsLoaded()) {
                activeScene = s;
                break;
            }
    }
}

// ---------------------------------------------------------------- creation

bool World::Runs(const SceneObject& object) const
{
    // Template objects are data to copy from; they never run.
    const Scene* s = object.GetScene();
    return steps == ComponentSteps::Run && !(s && s->IsTemplateStore());
}

void World::Register(Component* c)
{
    c->creationIndex = nextCreationIndex++;
    if (!Runs(*c->owner))
        return;
    const uint8_t hooks = c->HookMask();
    if (hooks & Component::HOOK_PHYSICS)
        physicsSteps.Add(c);
    if (hooks & Component::HOOK_FRAME)
        frameSteps.Add(c);
    if (hooks & Component::HOOK_LATE)
        lateSteps.Add(c);
    if (activationOpen) {
        c->Set(Component::AWAITING_ACTIVATION, true);
        awaitingActivation.push_back(c->Handle());
    } else {
        Activate(c);
    }
}

World::ActivationBatch::ActivationBatch(World& world) : world(world), outermost(!world.activationOpen)
{
    world.activationOpen = true;
}

World::ActivationBatch::~ActivationBatch()
{
    if (!outermost)
        return;
    world.activationOpen = false;
    // The lists are the world's, kept from batch to batch; a batch opened
    // by a creation step below finds them taken and makes its own, and the
    // larger storage is kept afterwards.
    std::vector<ObjectHandle> taken;
    taken.swap(world.activationTaken);
    taken.swap(world.awaitingActivation);
    std::vector<Component*> pending;
    pending.swap(world.activationSorted);
    pending.reserve(taken.size());
    for (ObjectHandle h : taken)
        if (auto* c = static_cast<Component*>(Object::Resolve(h)))
            pending.push_back(c);
    // Creation indices differ, so this order is total: the same as a stable
    // sort's, without its buffer.
    std::sort(pending.begin(), pending.end(), RunsBefore);
    taken.clear();
    for (Component* c : pending)
        taken.push_back(c->Handle());
    // A creation step may destroy what comes after it: go by handle. Until
    // its turn, a component stays out of reach of its object's activation.
    for (ObjectHandle h : taken)
        if (auto* c = static_cast<Component*>(Object::Resolve(h))) {
            c->Set(Component::AWAITING_ACTIVATION, false);
            world.Activate(c);
        }
    taken.clear();
    pending.clear();
    if (taken.capacity() > world.activationTaken.capacity())
        world.activationTaken.swap(taken);
    if (pending.capacity() > world.activationSorted.capacity())
        world.activationSorted.swap(pending);
}

void World::Activate(Component* c)
{
    if (c->IsDestroying() || !c->Has(Component::OBJECT_ACTIVE))
        return;
    if (!c->Has(Component::CREATED)) {
        c->Set(Component::CREATED, true);
        const ObjectHandle h = c->Handle();
        c->OnFrameworkCreate();
        if (!Object::IsAlive(h))
            return;
        c->OnCreate();
        if (!Object::IsAlive(h))
            return;
    }
    if (c->IsActiveAndEnabled()) {
        c->OnEnable();
        QueueFirstFrame(c);
    }
}

void World::OnObjectActiveChanged(SceneObject& object, bool active)
{
    if (!Runs(object))
        return;
    // Hooks may add components to this object: walk by index.
    for (size_t i = 0; i < object.components.size(); ++i) {
        Component* c = object.components[i].get();
        if (c->IsDestroying())
            continue;
        const bool wasLive = c->IsActiveAndEnabled();
        c->Set(Component::OBJECT_ACTIVE, active);
        if (active) {
            if (c->Has(Component::AWAITING_ACTIVATION))
                continue; // comes to life with its batch
            if (!c->Has(Component::CREATED))
                Activate(c);
            else if (c->Enabled()) {
                c->OnEnable();
                QueueFirstFrame(c);
            }
        } else {
            if (wasLive)
                c->OnDisable();
            routines.StopAllOf(c->Handle());
        }
    }
}

void World::OnComponentEnabledChanged(Component& c, bool enabled)
{
    if (!Runs(*c.owner))
        return;
    if (!c.Has(Component::CREATED) || !c.Has(Component::OBJECT_ACTIVE))
        return;
    if (enabled) {
        c.OnEnable();
        QueueFirstFrame(&c);
    } else {
        c.OnDisable();
    }
}

void World::QueueFirstFrame(Component* c)
{
    if (c->Has(Component::STARTED) || c->Has(Component::START_QUEUED))
        return;
    c->Set(Component::START_QUEUED, true);
    firstFrameQueue.push_back(c->Handle());
}

// ---------------------------------------------------------------- the frame

void World::RunFirstFrames()
{
    // First-frame steps may enable more components; those start in this frame too.
    for (int pass = 0; pass < 16 && !firstFrameQueue.empty(); ++pass) {
        firstFrameScratch.clear();
        for (ObjectHandle h : firstFrameQueue)
            if (auto* c = static_cast<Component*>(Object::Resolve(h)))
                firstFrameScratch.push_back({c->ExecutionPriority(), c->CreationIndex(), c, h});
        firstFrameQueue.clear();
        // Keys are unique: no two entries compare equal.
        std::sort(firstFrameScratch.begin(), firstFrameScratch.end(), [](const FirstFrame& a, const FirstFrame& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.creation < b.creation;
        });
        for (size_t i = 0; i < firstFrameScratch.size(); ++i) {
            Component* c = firstFrameScratch[i].component;
            if (!Object::IsAlive(firstFrameScratch[i].handle))
                continue; // an earlier first-frame step destroyed it
            c->Set(Component::START_QUEUED, false);
            if (c->IsActiveAndEnabled() && !c->Has(Component::STARTED)) {
                c->Set(Component::STARTED, true);
                c->OnFirstFrame();
            }
        }
        firstFrameScratch.clear();
    }
}

template <class Fn>
void World::WalkLive(StepList& list, Fn&& fn)
{
    constexpr uint8_t mask = Component::LIVE_MASK | Component::STARTED | Component::DESTROYING;
    constexpr uint8_t live = Component::LIVE_MASK | Component::STARTED;
    list.Walk([&fn](Component* c) {
        if ((c->flags & mask) == live)
            fn(c);
    });
}

// Every live component in creation order, for the application's notices.
template <class Fn>
void World::ForEachComponent(Fn&& fn)
{
    std::vector<ObjectHandle> handles;
    for (const auto& o : objects)
        if (o->ActiveInHierarchy())
            for (auto& c : o->components)
                handles.push_back(c->Handle());
    for (ObjectHandle h : handles)
        if (auto* c = static_cast<Component*>(Object::Resolve(h)); c && c->IsActiveAndEnabled())
            fn(c);
}

void World::Frame()
{
    // 1. Time and platform events.
    const double realDelta = clock.BeginFrame();
    time.unscaledDeltaTime = static_cast<float>(realDelta);
    time.unscaledTime = clock.Now();
    time.deltaTime = static_cast<float>(std::min<double>(realDelta, time.maximumDeltaTime) * time.timeScale);
    time.time += time.deltaTime;
    time.frameCount++;
    MainThreadQueue::Get().RunPending();
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->OnPlatformEvents(*this);

    // 2. First-frame steps.
    RunFirstFrames();

    // 3. Physics steps.
    fixedAccumulator += time.deltaTime;
    const double step = time.fixedDeltaTime;
    while (step > 0 && fixedAccumulator + 1e-7 >= step) {
        fixedAccumulator -= step;
        time.fixedTime += step;
        const float frameDelta = time.deltaTime;
        time.deltaTime = time.fixedDeltaTime;
        time.inPhysicsStep = true;
        WalkLive(physicsSteps, [](Component* c) { c->OnPhysicsStep(); });
        for (size_t i = 0; i < systems.size(); ++i)
            systems[i]->OnAfterPhysicsStep(*this);
        time.inPhysicsStep = false;
        time.deltaTime = frameDelta;
    }

    // 4. Per-frame steps.
    WalkLive(frameSteps, [](Component* c) { c->OnFrame(); });

    // 5. Routines.
    routines.RunFrameStep(time.time, time.unscaledTime, time.frameCount);

    // 6. Tweens.
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->OnAdvance(*this);

    // 7. After-update steps.
    WalkLive(lateSteps, [](Component* c) { c->OnLateFrame(); });
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->OnAfterLateFrame(*this);

    // 8. Drawing.
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->OnDraw(*this);

    // 9. End of frame: the due destroys go in one batch.
    routines.RunEndOfFrame();
    if (!pendingDestroys.empty()) {
        DestroyBatch batch(*this);
        size_t kept = 0;
        // Destroy steps may queue more: the loop sees those too.
        for (size_t i = 0; i < pendingDestroys.size(); ++i) {
            const PendingDestroy d = pendingDestroys[i];
            if (d.due <= time.time)
                batch.Add(Object::Resolve(d.target));
            else
                pendingDestroys[kept++] = d;
        }
        pendingDestroys.resize(kept); // before the batch closes, which may queue more
    }
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->OnEndOfFrame(*this);
}

// ---------------------------------------------------------------- application

void World::NotifyPause(bool paused)
{
    ForEachComponent([paused](Component* c) { c->OnApplicationPause(paused); });
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->OnApplicationPause(*this, paused);
}

void World::NotifyQuit()
{
    ForEachComponent([](Component* c) { c->OnApplicationQuit(); });
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->OnApplicationQuit(*this);
}

void Destroy(Object* target, float delay) { World::Current().Destroy(target, delay); }
void DestroyImmediate(Object* target) { World::Current().DestroyImmediate(target); }

} // namespace engine
