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
    if (!proxyOf.try_emplace(&collider, static_cast<uint32_t>(proxies.size())).second)
        return;
    Proxy p;
    p.collider = &collider;
    proxies.push_back(p);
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
    Compact(); // the pairs ended by destructions since the last step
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
        for (size_t i = 0; i < proxies.size(); ++i)
            proxyOf[proxies[i].collider] = static_cast<uint32_t>(i);
        order.clear(); // its places are gone; the sweep lays it anew
        spatial.clear();
        anyRemoved = false;
    }
    // In the proxies' order, which is the colliders' creation order: the
    // colliders are read one after another, not at random.
    bounds.resize(proxies.size());
    liveCount = 0;
    // Each collider leads to its object and transform, lying elsewhere in
    // memory: on a large field every one of them is a cache miss unless it
    // is asked for ahead, the collider a few steps before its transform.
    constexpr uint32_t AHEAD = 16;
    const uint32_t count = static_cast<uint32_t>(proxies.size());
    for (uint32_t i = 0; i < count; ++i) {
        if (i + AHEAD < count)
            __builtin_prefetch(proxies[i + AHEAD].collider);
        if (i + AHEAD / 2 < count) {
            const SceneObject& o = proxies[i + AHEAD / 2].collider->GetObject();
            __builtin_prefetch(&o);
            __builtin_prefetch(&o.GetTransform());
        }
        Proxy& p = proxies[i];
        SortKey& k = bounds[i];
        BoxCollider& c = *p.collider;
        p.live = c.IsActiveAndEnabled() && c.HasStarted();
        p.object = &c.GetObject();
        p.creation = c.CreationIndex();
        if (p.live) {
            Vec3 min, max;
            p.box = c.WorldBox();
            p.box.Bounds(min, max);
            k = {min.x, max.x, min.y, max.y, min.z, max.z, i, c.IsTrigger() ? 1u : 0u};
            // A box placed at NaN (a broken transform) can overlap nothing.
            if (!(min.x <= max.x) || !std::isfinite(min.x) || !std::isfinite(max.x) || !(min.y <= max.y) ||
                !(min.z <= max.z))
                p.live = false;
        }
        if (!p.live)
            k = {INF, INF, 0, 0, 0, 0, i, 0};
        liveCount += p.live;
    }
}

void TriggerSystem::SortAlongX()
{
    // The order of the step before, with colliders added since at the end.
    for (uint32_t i = static_cast<uint32_t>(order.size()); i < bounds.size(); ++i)
        order.push_back(bounds[i]);
    for (SortKey& k : order)
        k = bounds[k.proxy];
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

namespace {
// Cells along X and Z of a box's bounds, clamped so that no coordinate
// overflows; clamping keeps the order, so bounds that overlap still share a
// cell.
int32_t CellOf(float coordinate, float inverseCell)
{
    constexpr float LIMIT = 1 << 30;
    return static_cast<int32_t>(std::floor(std::clamp(coordinate * inverseCell, -LIMIT, LIMIT)));
}

// A cell's place in rows of `width` cells from the field's first cell: cells
// side by side get buckets side by side. Far-apart cells may share a bucket
// (the places wrap round); the bucket's entries are told apart by their cells.
uint32_t CellHash(int32_t x, int32_t z, int32_t x0, int32_t z0, uint32_t width)
{
    return (static_cast<uint32_t>(z) - static_cast<uint32_t>(z0)) * width +
           (static_cast<uint32_t>(x) - static_cast<uint32_t>(x0));
}
} // namespace

void TriggerSystem::TestPair(const SortKey& a, const SortKey& b)
{
    if (!(a.trigger | b.trigger))
        return;
    if (a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY || a.minZ > b.maxZ ||
        b.minZ > a.maxZ)
        return;
    const Proxy* pa = &proxies[a.proxy];
    const Proxy* pb = &proxies[b.proxy];
    if (pa->object == pb->object)
        return;
    if (!Overlaps(pa->box, pb->box))
        return;
    uint32_t ia = a.proxy, ib = b.proxy;
    if (pb->creation < pa->creation) {
        std::swap(pa, pb);
        std::swap(ia, ib);
    }
    Pair pair;
    pair.a = pa->collider;
    pair.b = pb->collider;
    pair.proxyA = ia;
    pair.proxyB = ib;
    pair.keyA = pa->creation;
    pair.keyB = pb->creation;
    found.push_back(pair);
}

void TriggerSystem::Sweep()
{
    found.clear();
    if (liveCount < GRID_FROM)
        SweepAlongX();
    else
        SweepGrid();
    std::sort(found.begin(), found.end());
}

void TriggerSystem::SweepAlongX()
{
    SortAlongX();
    // The ones taking no part (infinite minX) are last.
    for (size_t i = 0; i < liveCount; ++i) {
        const SortKey& a = order[i];
        for (size_t j = i + 1; j < liveCount; ++j) {
            if (order[j].minX > a.maxX)
                break;
            TestPair(a, order[j]);
        }
    }
}

void TriggerSystem::SweepGrid()
{
    // The live boxes, and the cell size: three times the median of their larger
    // extent in the ground plane, so that a typical box covers a few cells
    // and a cell holds a few boxes, however large the field.
    constexpr float INF = std::numeric_limits<float>::infinity();
    float lowX = INF, highX = -INF, lowZ = INF;
    extents.clear();
    for (const SortKey& k : bounds)
        if (std::isfinite(k.minX)) {
            extents.push_back(std::max(k.maxX - k.minX, k.maxZ - k.minZ));
            lowX = std::min(lowX, k.minX);
            highX = std::max(highX, k.maxX);
            lowZ = std::min(lowZ, k.minZ);
        }
    const auto middle = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2);
    std::nth_element(extents.begin(), middle, extents.end());
    const float cell = std::max(3.0f * *middle, 1e-3f);
    const float inverse = 1.0f / cell;

    // Cells go into buckets by their place in rows across the field, so that
    // cells side by side get buckets side by side (a counting sort; cells
    // that share a bucket are told apart by their coordinates).
    size_t bucketCount = 1;
    while (bucketCount < 2 * extents.size())
        bucketCount <<= 1;
    const uint32_t mask = static_cast<uint32_t>(bucketCount - 1);
    const int32_t firstX = CellOf(lowX, inverse), firstZ = CellOf(lowZ, inverse);
    const uint32_t width = static_cast<uint32_t>(int64_t{CellOf(highX, inverse)} - firstX + 1);
    bucketStart.assign(bucketCount + 1, 0);

    // Each box goes into every cell its bounds cover; one that covers very
    // many (a zone much larger than the rest) is checked against every box.
    // The boxes are taken in the order their cells had a step ago (new ones
    // last), so that filling the buckets writes memory almost in order
    // rather than all over it.
    constexpr int64_t MAX_CELLS = 16;
    boxes.resize(bounds.size());
    cells.clear();
    large.clear();
    idle.clear();
    for (uint32_t k = static_cast<uint32_t>(spatial.size()); k < bounds.size(); ++k)
        spatial.push_back(k);
    for (size_t i = 0; i < spatial.size(); ++i) {
        if (i + 16 < spatial.size())
            __builtin_prefetch(&bounds[spatial[i + 16]]); // read out of order: asked for ahead
        const uint32_t k = spatial[i];
        const SortKey& key = bounds[k];
        if (!std::isfinite(key.minX)) {
            idle.push_back(k);
            continue;
        }
        Box& box = boxes[k];
        box = {CellOf(key.minX, inverse), CellOf(key.maxX, inverse), CellOf(key.minZ, inverse),
               CellOf(key.maxZ, inverse)};
        const int64_t covered = (int64_t{box.x1} - box.x0 + 1) * (int64_t{box.z1} - box.z0 + 1);
        if (covered > MAX_CELLS) {
            box.large = true;
            large.push_back(k);
            continue;
        }
        box.large = false;
        for (int32_t x = box.x0; x <= box.x1; ++x)
            for (int32_t z = box.z0; z <= box.z1; ++z) {
                const uint32_t b = CellHash(x, z, firstX, firstZ, width) & mask;
                ++bucketStart[b + 1];
                cells.push_back({key.minX, key.maxX, key.minY, key.maxY, key.minZ, key.maxZ, x, z, box.x0, box.z0, k,
                                 key.trigger, b});
            }
    }
    for (size_t b = 1; b <= bucketCount; ++b)
        bucketStart[b] += bucketStart[b - 1];
    bucketFill.assign(bucketStart.begin(), bucketStart.end() - 1);
    bucketed.resize(cells.size());
    for (const CellEntry& c : cells)
        bucketed[bucketFill[c.bucket]++] = c;

    // A pair of boxes is looked at in one cell only: the one at the larger
    // of their first cells along each axis, which both cover. On the way the
    // next step's order is laid: each box at its first cell, then the large
    // ones and those taking no part.
    spatial.clear();
    for (size_t b = 0; b < bucketCount; ++b) {
        const uint32_t end = bucketStart[b + 1];
        for (uint32_t i = bucketStart[b]; i < end; ++i) {
            // All a pair needs to be turned down is in the bucket itself.
            const CellEntry& e = bucketed[i];
            if (e.x == e.x0 && e.z == e.z0)
                spatial.push_back(e.key);
            for (uint32_t j = i + 1; j < end; ++j) {
                const CellEntry& f = bucketed[j];
                if (f.x != e.x || f.z != e.z || !(e.trigger | f.trigger))
                    continue;
                if (e.x != std::max(e.x0, f.x0) || e.z != std::max(e.z0, f.z0))
                    continue;
                if (e.minX > f.maxX || f.minX > e.maxX || e.minY > f.maxY || f.minY > e.maxY || e.minZ > f.maxZ ||
                    f.minZ > e.maxZ)
                    continue;
                TestPair(bounds[e.key], bounds[f.key]);
            }
        }
    }
    spatial.insert(spatial.end(), large.begin(), large.end());
    spatial.insert(spatial.end(), idle.begin(), idle.end());
    for (size_t i = 0; i < large.size(); ++i)
        for (uint32_t k = 0; k < bounds.size(); ++k)
            if (std::isfinite(bounds[k].minX) && (!boxes[k].large || k > large[i])) // two large ones once
                TestPair(bounds[large[i]], bounds[k]);
}

void TriggerSystem::Merge()
{
    next.clear();
    ended.clear();
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < found.size()) {
        if (j == found.size() || (i < pairs.size() && pairs[i] < found[j])) {
            ended.push_back(pairs[i++]);
            // Its places are those of the last step, and the proxies may
            // have been compacted since.
            Pair& e = ended.back();
            if (e.Alive()) {
                e.proxyA = proxyOf.at(e.a);
                e.proxyB = proxyOf.at(e.b);
            }
        } else if (i == pairs.size() || found[j] < pairs[i]) {
            next.push_back(found[j++]);
        } else {
            next.push_back(pairs[i++]);
            next.back().proxyA = found[j].proxyA; // the places of this step
            next.back().proxyB = found[j].proxyB;
            ++j;
        }
    }
    pairs.swap(next);
    pairsIndexed = false;
    for (Proxy& p : proxies)
        p.pairs = 0;
    for (const Pair& p : pairs) {
        ++proxies[p.proxyA].pairs;
        ++proxies[p.proxyB].pairs;
    }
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
    pairsIndexed = false;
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
    const auto it = proxyOf.find(collider);
    if (it == proxyOf.end())
        return;
    const uint32_t place = it->second;
    Proxy& proxy = proxies[place];
    proxyOf.erase(it);
    proxy.collider = nullptr;
    proxy.live = false;
    anyRemoved = true;
    // Outside a step's hooks `ended` is empty and `pairs` is what the last
    // step found (less any ended since): a collider in none has nothing to leave.
    if (busy == 0 && proxy.pairs == 0)
        return;
    IndexPairs();
    if (place + 1 >= pairsOfProxyStart.size())
        return; // added since the last step: in no pair yet
    ++busy;
    // Both lists: a pair in `ended` is one whose leave is due in this step
    // and has not been delivered yet. Hooks add no pairs and compact neither
    // list, so the places hold while they run.
    for (uint32_t k = pairsOfProxyStart[place]; k < pairsOfProxyStart[place + 1]; ++k) {
        const uint32_t at = pairsOfProxy[k];
        Pair& p = (at & ENDED) ? ended[at & ~ENDED] : pairs[at];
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
    --busy;
    // The dead pairs stay in `pairs` until the next step, so that destroying
    // many colliders at once does not compact the list for each.
}

void TriggerSystem::IndexPairs()
{
    if (pairsIndexed)
        return;
    // A counting sort by proxy, in list order.
    pairsOfProxyStart.assign(proxies.size() + 1, 0);
    const auto count = [&](const Pair& p) {
        if (p.Alive()) {
            ++pairsOfProxyStart[p.proxyA + 1];
            ++pairsOfProxyStart[p.proxyB + 1];
        }
    };
    for (const Pair& p : pairs)
        count(p);
    for (const Pair& p : ended)
        count(p);
    for (size_t i = 1; i < pairsOfProxyStart.size(); ++i)
        pairsOfProxyStart[i] += pairsOfProxyStart[i - 1];
    pairsOfProxy.resize(pairsOfProxyStart.back());
    std::vector<uint32_t>& fill = pairsOfProxyFill;
    fill.assign(pairsOfProxyStart.begin(), pairsOfProxyStart.end() - 1);
    for (uint32_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].Alive()) {
            pairsOfProxy[fill[pairs[i].proxyA]++] = i;
            pairsOfProxy[fill[pairs[i].proxyB]++] = i;
        }
    for (uint32_t i = 0; i < ended.size(); ++i)
        if (ended[i].Alive()) {
            pairsOfProxy[fill[ended[i].proxyA]++] = i | ENDED;
            pairsOfProxy[fill[ended[i].proxyB]++] = i | ENDED;
        }
    pairsIndexed = true;
}

void TriggerSystem::Compact()
{
    if (busy > 0)
        return;
    std::erase_if(pairs, [](const Pair& p) { return !p.Alive(); });
    pairsIndexed = false;
}

} // namespace engine
