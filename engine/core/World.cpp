#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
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

World::World(Clock& clock) : clock(clock)
{
    ENGINE_ASSERT(current == nullptr, "only one world at a time");
    current = this;
    persistentScene = nullptr;
}

World::~World()
{
    // Destroy every object while the systems can still hear of it.
    std::vector<ObjectHandle> all;
    all.reserve(objects.size());
    for (auto& o : objects)
        all.push_back(o->Handle());
    DestroyAllNow(all);
    objects.clear();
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
    SceneObject* raw = object.get();
    objects.push_back(std::move(object));
    return raw;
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
    if (target)
        DestroyNow(target);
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

void World::BeginActivationBatch() { ++batchDepth; }

void World::EndActivationBatch()
{
    assert(batchDepth > 0);
    if (--batchDepth > 0)
        return;
    std::vector<Component*> pending;
    pending.swap(batch);
    std::stable_sort(pending.begin(), pending.end(), RunsBefore);
    std::vector<ObjectHandle> handles;
    handles.reserve(pending.size());
    for (Component* c : pending)
        handles.push_back(c->Handle());
    // A creation step may destroy what comes after it: go by handle.
    for (ObjectHandle h : handles)
        if (auto* c = static_cast<Component*>(Object::Resolve(h)))
            Activate(c);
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
    std::vector<ObjectHandle> inScene;
    for (auto& o : objects)
        if (o->GetScene() == scene && !o->GetTransform().Parent())
            inScene.push_back(o->Handle());
    DestroyAllNow(inScene);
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

// ---------------------------------------------------------------- lifecycle

void World::Register(Component* c)
{
    c->creationIndex = nextCreationIndex++;
    // Template objects are data to copy from; they never run.
    if (const Scene* s = c->owner->GetScene(); s && s->IsTemplateStore())
        return;
    if (iterating > 0)
        added.push_back(c);
    else {
        MergeAdded();
        Insert(c);
    }
    if (batchDepth > 0)
        batch.push_back(c);
    else
        Activate(c);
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
        QueueStart(c);
    }
}

void World::OnObjectActiveChanged(SceneObject& object, bool active)
{
    if (const Scene* s = object.GetScene(); s && s->IsTemplateStore())
        return;
    // Hooks may add components to this object: walk by index.
    for (size_t i = 0; i < object.components.size(); ++i) {
        Component* c = object.components[i].get();
        if (c->IsDestroying())
            continue;
        const bool wasLive = c->IsActiveAndEnabled();
        c->Set(Component::OBJECT_ACTIVE, active);
        if (active) {
            if (batchDepth > 0 && std::find(batch.begin(), batch.end(), c) != batch.end())
                continue; // comes to life with its batch
            if (!c->Has(Component::CREATED))
                Activate(c);
            else if (c->Enabled()) {
                c->OnEnable();
                QueueStart(c);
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
    if (const Scene* s = c.owner->GetScene(); s && s->IsTemplateStore())
        return;
    if (!c.Has(Component::CREATED) || !c.Has(Component::OBJECT_ACTIVE))
        return;
    if (enabled) {
        c.OnEnable();
        QueueStart(&c);
    } else {
        c.OnDisable();
    }
}

void World::QueueStart(Component* c)
{
    if (c->Has(Component::STARTED) || c->Has(Component::START_QUEUED))
        return;
    c->Set(Component::START_QUEUED, true);
    startQueue.push_back(c);
}

void World::RunStarts()
{
    // First-frame steps may enable more components; those start in this frame too.
    for (int pass = 0; pass < 16 && !startQueue.empty(); ++pass) {
        startScratch.clear();
        startScratch.swap(startQueue);
        std::erase(startScratch, nullptr); // destroyed before their first frame
        std::stable_sort(startScratch.begin(), startScratch.end(), RunsBefore);
        ++iterating;
        for (size_t i = 0; i < startScratch.size(); ++i) {
            Component* c = startScratch[i];
            if (!c)
                continue;
            c->Set(Component::START_QUEUED, false);
            if (c->IsActiveAndEnabled() && !c->Has(Component::STARTED)) {
                c->Set(Component::STARTED, true);
                c->OnFirstFrame();
            }
        }
        --iterating;
        startScratch.clear();
    }
    MergeAdded();
}

void World::Insert(Component* c)
{
    static constexpr uint8_t hookOf[LIST_COUNT] = {Component::HOOK_PHYSICS, Component::HOOK_FRAME,
                                                   Component::HOOK_LATE};
    for (int l = 0; l < LIST_COUNT; ++l) {
        if (!(c->HookMask() & hookOf[l]))
            continue;
        auto& list = stepLists[l];
        list.insert(std::upper_bound(list.begin(), list.end(), c, RunsBefore), c);
    }
}

template <class Fn>
void World::ForEachLive(int list, Fn&& fn)
{
    constexpr uint8_t mask = Component::LIVE_MASK | Component::STARTED | Component::DESTROYING;
    constexpr uint8_t live = Component::LIVE_MASK | Component::STARTED;
    ++iterating;
    const std::vector<Component*>& items = stepLists[list];
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        // Components live apart on the heap: ask for the next ones early.
        if (i + 8 < n && items[i + 8])
            __builtin_prefetch(items[i + 8]);
        Component* c = items[i];
        if (c && (c->flags & mask) == live)
            fn(c);
    }
    if (--iterating == 0)
        MergeAdded();
}

// Every live component in creation order, for the application's notices.
template <class Fn>
void World::ForEachComponent(Fn&& fn)
{
    std::vector<ObjectHandle> handles;
    for (auto& o : objects)
        if (o->ActiveInHierarchy())
            for (auto& c : o->components)
                handles.push_back(c->Handle());
    for (ObjectHandle h : handles)
        if (auto* c = static_cast<Component*>(Object::Resolve(h)); c && c->IsActiveAndEnabled())
            fn(c);
}

void World::MergeAdded()
{
    if (iterating > 0)
        return;
    CompactDestroyed(); // Insert below needs lists without holes
    if (added.empty())
        return;
    for (Component* c : added)
        if (c)
            Insert(c);
    added.clear();
}

void World::CompactDestroyed()
{
    if (!anyDestroyed || iterating > 0)
        return;
    for (auto& list : stepLists)
        std::erase(list, nullptr);
    anyDestroyed = false;
}

// ---------------------------------------------------------------- destruction

void World::DestroyNow(Object* target)
{
    if (MarkDestroyed(target))
        FreeDestroyed();
}

void World::DestroyAllNow(const std::vector<ObjectHandle>& targets)
{
    bool toFree = false;
    for (ObjectHandle h : targets)
        if (Object* o = Object::Resolve(h))
            toFree |= MarkDestroyed(o);
    if (toFree)
        FreeDestroyed();
}

// Runs the destroy steps of what goes. Nothing is freed while they run, so a
// step that destroys more (its own object, say) only adds to the batch.
bool World::MarkDestroyed(Object* target)
{
    if (auto* o = dynamic_cast<SceneObject*>(target)) {
        if (o->IsDestroying())
            return false;
        ++destroyDepth;
        DestroyObjectTree(*o);
        --destroyDepth;
        unlistedDestroys = true; // even with no component, it awaits FreeDestroyed
        if (Transform* p = o->GetTransform().Parent()) {
            auto& siblings = p->children;
            siblings.erase(std::find(siblings.begin(), siblings.end(), &o->GetTransform()));
            o->GetTransform().parent = nullptr;
        }
        return true;
    }
    if (auto* c = dynamic_cast<Component*>(target)) {
        if (c->IsDestroying())
            return false;
        ++destroyDepth;
        DestroyComponent(*c);
        --destroyDepth;
        // Unless its object went too, it leaves the object now; its memory
        // waits for the step lists to let go of it.
        if (SceneObject* o = c->owner; !o->IsDestroying()) {
            auto& list = o->components;
            const auto it = std::find_if(list.begin(), list.end(), [c](const auto& x) { return x.get() == c; });
            if (it != list.end()) {
                graveyard.push_back(std::move(*it));
                list.erase(it);
            }
        }
        return true;
    }
    Log::Warning(target, "Only scene objects and components can be destroyed");
    return false;
}

void World::FreeDestroyed()
{
    if (destroyDepth > 0)
        return; // the outermost destroy frees the whole batch
    ++destroyDepth;
    UnlistDestroyed();
    // Freeing is what makes every handle to them read as empty. One at a
    // time off the end: a destructor must not find the list half done.
    while (!graveyard.empty()) {
        const std::unique_ptr<Component> gone = std::move(graveyard.back());
        graveyard.pop_back();
    }
    std::erase_if(objects, [](const auto& x) { return x->IsDestroying(); });
    --destroyDepth;
    if (unlistedDestroys)
        FreeDestroyed(); // a routine's end or a destructor destroyed more
}

void World::DestroyObjectTree(SceneObject& root)
{
    // Children go before their parent, each in sibling order. The walk keeps
    // its own stack, so a hierarchy of any depth fits.
    struct Visit {
        SceneObject* object;
        std::vector<Transform*> children; // as they were when the walk reached it
        size_t next = 0;
    };
    std::vector<Visit> stack;
    const auto enter = [&stack](SceneObject& o) {
        o.destroying = true;
        stack.push_back({&o, o.GetTransform().Children()});
    };
    enter(root);
    while (!stack.empty()) {
        Visit& top = stack.back();
        if (top.next < top.children.size()) {
            enter(top.children[top.next++]->GetObject());
            continue;
        }
        SceneObject& o = *top.object;
        stack.pop_back();
        for (auto& c : o.components)
            DestroyComponent(*c);
    }
}

void World::DestroyComponent(Component& c)
{
    if (c.IsDestroying())
        return;
    const bool wasLive = c.IsActiveAndEnabled();
    c.Set(Component::DESTROYING, true);
    if (wasLive)
        c.OnDisable();
    for (auto& s : systems)
        s->OnComponentDestroyed(c);
    if (c.Has(Component::CREATED))
        c.OnDestroy();
    // Its routines, and the step lists and queues that still point at it, are
    // dealt with for the whole batch in one pass before any memory goes.
    if (c.Has(Component::HAS_ROUTINES))
        routineOwnersToStop.push_back(c.Handle());
    unlistedDestroys = true;
}

void World::UnlistDestroyed()
{
    if (!unlistedDestroys)
        return;
    // First: a routine's end may destroy more, which the passes below then
    // take in too.
    while (!routineOwnersToStop.empty()) {
        std::vector<ObjectHandle> owners;
        owners.swap(routineOwnersToStop);
        routines.StopAllOf(std::move(owners));
    }
    unlistedDestroys = false;
    const auto destroying = [](const Component* c) { return c && c->IsDestroying(); };
    // Holes, not erasures: a walk may be under way.
    for (auto& list : stepLists)
        if (std::any_of(list.begin(), list.end(), destroying)) {
            std::replace_if(list.begin(), list.end(), destroying, nullptr);
            anyDestroyed = true;
        }
    std::replace_if(added.begin(), added.end(), destroying, nullptr);
    std::replace_if(startQueue.begin(), startQueue.end(), destroying, nullptr);
    std::replace_if(startScratch.begin(), startScratch.end(), destroying, nullptr);
    std::erase_if(batch, destroying);
    CompactDestroyed();
}

// ---------------------------------------------------------------- the frame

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
    RunStarts();

    // 3. Physics steps.
    fixedAccumulator += time.deltaTime;
    const double step = time.fixedDeltaTime;
    while (step > 0 && fixedAccumulator + 1e-7 >= step) {
        fixedAccumulator -= step;
        time.fixedTime += step;
        const float frameDelta = time.deltaTime;
        time.deltaTime = time.fixedDeltaTime;
        time.inPhysicsStep = true;
        ForEachLive(LIST_PHYSICS, [](Component* c) { c->OnPhysicsStep(); });
        for (size_t i = 0; i < systems.size(); ++i)
            systems[i]->OnAfterPhysicsStep(*this);
        time.inPhysicsStep = false;
        time.deltaTime = frameDelta;
    }

    // 4. Per-frame steps.
    ForEachLive(LIST_FRAME, [](Component* c) { c->OnFrame(); });

    // 5. Routines.
    routines.RunFrameStep(time.time, time.unscaledTime, time.frameCount);

    // 6. Tweens.
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->OnAdvance(*this);

    // 7. After-update steps.
    ForEachLive(LIST_LATE, [](Component* c) { c->OnLateFrame(); });
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->OnAfterLateFrame(*this);

    // 8. Drawing.
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->OnDraw(*this);

    // 9. End of frame.
    routines.RunEndOfFrame();
    if (!pendingDestroys.empty()) {
        size_t kept = 0;
        bool toFree = false;
        for (size_t i = 0; i < pendingDestroys.size(); ++i) {
            const PendingDestroy d = pendingDestroys[i];
            if (d.due <= time.time) {
                if (Object* o = Object::Resolve(d.target))
                    toFree |= MarkDestroyed(o);
            } else {
                pendingDestroys[kept++] = d;
            }
        }
        // Destroy steps may queue more; the loop above has seen those too.
        pendingDestroys.resize(kept);
        if (toFree)
            FreeDestroyed();
    }
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->OnEndOfFrame(*this);
    MergeAdded();
    CompactDestroyed();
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
