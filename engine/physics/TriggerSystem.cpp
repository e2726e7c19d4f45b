#include "engine/physics/TriggerSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"

namespace engine {

TriggerSystem::TriggerSystem(World&) {}

void TriggerSystem::Add(BoxCollider& collider)
{
    for (const Proxy& p : proxies)
        if (p.collider == &collider)
            return;
    Proxy p;
    p.collider = &collider;
    proxies.push_back(p);
    constexpr float INF = std::numeric_limits<float>::infinity();
    order.push_back({INF, INF, 0, 0, 0, 0, static_cast<uint32_t>(proxies.size() - 1), 0});
}

size_t TriggerSystem::ColliderCount() const
{
    return static_cast<size_t>(
        std::count_if(proxies.begin(), proxies.end(), [](const Proxy& p) { return p.collider != nullptr; }));
}

size_t TriggerSystem::PairCount() const
{
    return static_cast<size_t>(
        std::count_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.Alive() && p.told == 3; }));
}

bool TriggerSystem::AreInside(const BoxCollider& a, const BoxCollider& b) const
{
    for (const Pair& p : pairs)
        if (p.Alive() && p.told != 0 && ((p.a == &a && p.b == &b) || (p.a == &b && p.b == &a)))
            return true;
    return false;
}

// ---------------------------------------------------------------- detection

void TriggerSystem::Detect()
{
    // A hook that somehow runs a physics step itself must not re-enter.
    if (busy > 0)
        return;
    Refresh();
    Sweep();
    Merge();
    Dispatch();
}

void TriggerSystem::Refresh()
{
    constexpr float INF = std::numeric_limits<float>::infinity();
    if (anyRemoved) {
        std::erase_if(proxies, [](const Proxy& p) { return p.collider == nullptr; });
        order.resize(proxies.size());
        for (size_t i = 0; i < proxies.size(); ++i)
            order[i].proxy = static_cast<uint32_t>(i);
        anyRemoved = false;
    }
    for (SortKey& k : order) {
        Proxy& p = proxies[k.proxy];
        BoxCollider& c = *p.collider;
        p.live = c.IsActiveAndEnabled() && c.HasStarted();
        if (p.live) {
            Vec3 min, max;
            p.box = c.WorldBox();
            p.box.Bounds(min, max);
            k = {min.x, max.x, min.y, max.y, min.z, max.z, k.proxy, c.IsTrigger() ? 1u : 0u};
            // A box placed at NaN (a broken transform) can overlap nothing.
            if (!(min.x <= max.x) || !std::isfinite(min.x) || !std::isfinite(max.x) || !(min.y <= max.y) ||
                !(min.z <= max.z))
                p.live = false;
        }
        if (!p.live)
            k.minX = k.maxX = INF;
    }
    // Insertion sort: between steps things move little, so this is close to
    // one pass. A scene that reshuffles everything falls back to a full sort.
    size_t moves = 0;
    const size_t budget = order.size() * 8 + 64;
    for (size_t i = 1; i < order.size(); ++i) {
        if (moves > budget) {
            std::sort(order.begin(), order.end(), [](const SortKey& x, const SortKey& y) { return x.minX < y.minX; });
            break;
        }
        const SortKey key = order[i];
        size_t j = i;
        while (j > 0 && order[j - 1].minX > key.minX) {
            order[j] = order[j - 1];
            --j;
            ++moves;
        }
        order[j] = key;
    }
}

void TriggerSystem::Sweep()
{
    found.clear();
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        const SortKey& a = order[i];
        if (!std::isfinite(a.minX))
            break; // the rest take no part either
        for (size_t j = i + 1; j < n; ++j) {
            const SortKey& b = order[j];
            if (b.minX > a.maxX)
                break; // also ends at the ones taking no part (infinite minX)
            if (!(a.trigger | b.trigger))
                continue;
            if (a.minY > b.maxY || b.minY > a.maxY || a.minZ > b.maxZ || b.minZ > a.maxZ)
                continue;
            const Proxy& pa = proxies[a.proxy];
            const Proxy& pb = proxies[b.proxy];
            BoxCollider* ca = pa.collider;
            BoxCollider* cb = pb.collider;
            if (&ca->GetObject() == &cb->GetObject())
                continue;
            if (!Overlaps(pa.box, pb.box))
                continue;
            if (cb->CreationIndex() < ca->CreationIndex())
                std::swap(ca, cb);
            Pair pair;
            pair.a = ca;
            pair.b = cb;
            pair.keyA = ca->CreationIndex();
            pair.keyB = cb->CreationIndex();
            found.push_back(pair);
        }
    }
    std::sort(found.begin(), found.end());
}

void TriggerSystem::Merge()
{
    next.clear();
    ended.clear();
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < found.size()) {
        if (j == found.size() || (i < pairs.size() && pairs[i] < found[j])) {
            ended.push_back(pairs[i++]);
        } else if (i == pairs.size() || found[j] < pairs[i]) {
            next.push_back(found[j++]);
        } else {
            next.push_back(pairs[i++]);
            ++j;
        }
    }
    pairs.swap(next);
}

void TriggerSystem::Dispatch()
{
    ++busy;
    for (Pair& e : ended) {
        // Only objects that heard the enter hear the leave.
        if (e.Alive() && (e.told & 1))
            Notify(e.a->GetObject(), *e.b, Hook::Leave, e);
        if (e.Alive() && (e.told & 2))
            Notify(e.b->GetObject(), *e.a, Hook::Leave, e);
    }
    // Hooks never add pairs, so indices hold while they run.
    for (size_t i = 0; i < pairs.size(); ++i) {
        Pair& p = pairs[i];
        if (!p.Alive())
            continue;
        const Hook hook = p.told == 3 ? Hook::Stay : Hook::Enter;
        p.told |= 1;
        Notify(p.a->GetObject(), *p.b, hook, p);
        if (!p.Alive())
            continue;
        p.told |= 2;
        Notify(p.b->GetObject(), *p.a, hook, p);
    }
    --busy;
    ended.clear();
    Compact();
}

void TriggerSystem::Notify(SceneObject& receiver, BoxCollider& other, Hook hook, const Pair& pair)
{
    if (receiver.IsDestroying())
        return;
    // Hooks may add or destroy components: walk a snapshot of handles. A
    // nested call (a hook destroying a collider) may grow `receivers`, so
    // the buffer is reached by index, never held by reference.
    const size_t level = static_cast<size_t>(depth);
    if (receivers.size() <= level)
        receivers.resize(level + 1);
    receivers[level].clear();
    for (const auto& c : receiver.Components())
        receivers[level].push_back(c->Handle());
    ++depth;
    for (size_t i = 0; i < receivers[level].size(); ++i) {
        if (!pair.Alive())
            break; // `other` was destroyed by an earlier hook
        auto* c = static_cast<Component*>(Object::Resolve(receivers[level][i]));
        if (!c || !c->IsActiveAndEnabled() || !c->HasStarted() || c->GetObject().IsDestroying())
            continue;
        switch (hook) {
        case Hook::Enter: c->OnTriggerEnter(other); break;
        case Hook::Stay: c->OnTriggerStay(other); break;
        case Hook::Leave: c->OnTriggerLeave(other); break;
        }
    }
    --depth;
}

// ---------------------------------------------------------------- destruction

void TriggerSystem::OnComponentDestroyed(Component& component)
{
    auto* collider = dynamic_cast<BoxCollider*>(&component);
    if (!collider)
        return;
    for (Proxy& p : proxies)
        if (p.collider == collider) {
            p.collider = nullptr;
            p.live = false;
            anyRemoved = true;
        }
    ++busy;
    // Both lists: a pair in `ended` is one whose leave is due in this step
    // and has not been delivered yet.
    for (std::vector<Pair>* list : {&pairs, &ended}) {
        for (size_t i = 0; i < list->size(); ++i) {
            Pair& p = (*list)[i];
            if (!p.Alive() || (p.a != collider && p.b != collider))
                continue;
            const bool otherIsA = p.b == collider;
            BoxCollider* other = otherIsA ? p.a : p.b;
            const bool otherHeardEnter = (p.told & (otherIsA ? 1 : 2)) != 0;
            p.a = p.b = nullptr;
            if (otherHeardEnter) {
                // Nothing can end this stand-in: `collider` lives until its
                // destruction step is over.
                Pair live;
                live.a = collider;
                Notify(other->GetObject(), *collider, Hook::Leave, live);
            }
        }
    }
    --busy;
    Compact();
}

void TriggerSystem::Compact()
{
    if (busy > 0)
        return;
    std::erase_if(pairs, [](const Pair& p) { return !p.Alive(); });
}

} // namespace engine
