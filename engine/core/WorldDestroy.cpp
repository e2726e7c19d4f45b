// The world's destroy batch: the one way anything leaves the world (a destroy
// due at the end of a frame, DestroyImmediate, a scene unload, the world's
// teardown). The invariants it keeps are stated at the top of World.cpp.
//
// Add(target)    -> DestroyTree / DestroyComponent: the destroy steps run now,
//                   children before their parent, each object's components
//                   in order; what goes is noted in World::doomed.
// ~DestroyBatch  -> Close (outermost scope only): routines of the doomed stop,
//                   the doomed leave the step lists, components destroyed
//                   alone are freed, then objects; again while any of that
//                   destroyed more.
//
// Each step costs what it touches: a batch of n things costs O(n log N) in a
// world of N, so n batches of one thing cost as much as one batch of n.

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

World::DestroyBatch::DestroyBatch(World& world) : world(world), outermost(!world.destroyOpen)
{
    world.destroyOpen = true;
}

World::DestroyBatch::~DestroyBatch()
{
    if (!outermost)
        return; // the outermost scope frees the whole batch
    Close();
    world.destroyOpen = false;
}

void World::DestroyBatch::Add(Object* target)
{
    if (!target)
        return;
    if (auto* o = dynamic_cast<SceneObject*>(target)) {
        if (o->IsDestroying())
            return;
        DestroyTree(*o);
        if (Transform* p = o->GetTransform().Parent()) {
            p->RemoveChild(o->GetTransform());
            o->GetTransform().parent = nullptr;
        }
        return;
    }
    if (auto* c = dynamic_cast<Component*>(target)) {
        if (c->IsDestroying())
            return;
        DestroyComponent(*c);
        // Unless its object went too, it leaves the object now; its memory
        // waits for the batch to close.
        if (SceneObject* o = c->owner; !o->IsDestroying()) {
            auto& list = o->components;
            const auto it = std::find_if(list.begin(), list.end(), [c](const auto& x) { return x.get() == c; });
            if (it != list.end()) {
                world.doomed.alone.push_back(std::move(*it));
                list.erase(it);
            }
        }
        return;
    }
    Log::Warning(target, "Only scene objects and components can be destroyed");
}

void World::DestroyBatch::DestroyTree(SceneObject& root)
{
    // Children go before their parent, each in sibling order. The walk keeps
    // its own stack, so a hierarchy of any depth fits; the stack and the
    // children lists are the world's, and a walk that a destroy step starts
    // works above this one's and leaves them as it found them.
    auto& stack = world.destroyWalk;
    auto& children = world.destroyChildren;
    const size_t base = stack.size();
    const auto enter = [this, &stack, &children](SceneObject& o) {
        o.destroying = true;
        world.doomed.objects.push_back(&o);
        const std::vector<Transform*>& now = o.GetTransform().Children();
        const size_t first = children.size();
        children.insert(children.end(), now.begin(), now.end());
        stack.push_back({&o, first, children.size(), first});
    };
    enter(root);
    while (stack.size() > base) {
        World::DestroyVisit& top = stack.back();
        if (top.next < top.end) {
            Transform* child = children[top.next++];
            enter(child->GetObject());
            continue;
        }
        SceneObject& o = *top.object;
        children.resize(top.first);
        stack.pop_back();
        for (size_t i = 0; i < o.components.size(); ++i)
            DestroyComponent(*o.components[i]);
    }
}

void World::DestroyBatch::DestroyComponent(Component& c)
{
    if (c.IsDestroying())
        return;
    const bool wasLive = c.IsActiveAndEnabled();
    c.Set(Component::DESTROYING, true);
    if (wasLive)
        c.OnDisable();
    for (auto& s : world.systems)
        s->OnComponentDestroyed(c);
    if (c.Has(Component::CREATED))
        c.OnDestroy();
    world.doomed.components.push_back(&c);
    if (c.Has(Component::HAS_ROUTINES))
        world.doomed.routineOwners.push_back(c.Handle());
}

void World::DestroyBatch::Close()
{
    Doomed& d = world.doomed;
    for (;;) {
        // First: a routine's end may destroy more, which joins this batch.
        if (!d.routineOwners.empty()) {
            // Both lists keep their storage: the ones stopping now are
            // sorted in place, and what stopping them destroys gathers in
            // the other.
            d.stopping.clear();
            d.stopping.swap(d.routineOwners);
            world.routines.StopAllOf(std::move(d.stopping));
            continue;
        }
        if (d.components.empty() && d.alone.empty() && d.objects.empty())
            return;
        world.physicsSteps.Remove(d.components);
        world.frameSteps.Remove(d.components);
        world.lateSteps.Remove(d.components);
        d.components.clear();
        // Freeing is what makes every handle to them read as empty. One at a
        // time off the end: a destructor must not find the list half done,
        // and what a destructor destroys joins the next round.
        while (!d.alone.empty()) {
            const std::unique_ptr<Component> gone = std::move(d.alone.back());
            d.alone.pop_back();
        }
        d.freeing.swap(d.objects);
        world.objects.Free(d.freeing);
        d.freeing.clear();
    }
}

} // namespace engine
