#include "engine/physics/TriggerSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"

namespace engine {

namespace {
constexpr float INF = std::numeric_limits<float>::infinity();

// Cells along X and Z, clamped so that no coordinate overflows. Clamping
// keeps the order, and clamp(c + 1) <= clamp(c) + 1, which is all the grid
// relies on.
constexpr int32_t CELL_LIMIT = 1 << 30;

int32_t CellOf(float coordinate, float inverseCell)
{
    constexpr float LIMIT = CELL_LIMIT;
    // Rounded down; never NaN here (the bounds of a box taking part are not).
    const float c = std::min(std::max(coordinate * inverseCell, -LIMIT), LIMIT);
    const int32_t truncated = static_cast<int32_t>(c);
    return truncated - (c < static_cast<float>(truncated) ? 1 : 0);
}

// Keys per row: more than a row has cells, so the key of the cell after the
// last of a row is no cell of the next row, and rows never alias.
constexpr uint64_t ROW = (uint64_t{1} << 31) + 2;
constexpr uint64_t NO_CELL = std::numeric_limits<uint64_t>::max();

uint64_t CellKey(int64_t x, int64_t z)
{
    return static_cast<uint64_t>(z + CELL_LIMIT) * ROW + static_cast<uint64_t>(x + CELL_LIMIT);
}

// The fourth lane of the bounds says whether the box is a trigger, so that
// one test of four lanes also asks that at least one of two boxes is:
// [-1, 2] for a trigger, the empty [1, 0] for a solid box. Two solid ones
// fail it (1 > 0), any other two pass.
constexpr float TRIGGER_MIN = -1, TRIGGER_MAX = 2, SOLID_MIN = 1, SOLID_MAX = 0;

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

Float4 Load(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
} // namespace

// Bounds that meet on every axis (touching counts), one of them a trigger.
inline bool TriggerSystem::Meet(const Entry& a, const Entry& b)
{
    const Int4 m = (Load(a.min) <= Load(b.max)) & (Load(b.min) <= Load(a.max));
#if defined(__SSE__)
    return _mm_movemask_ps(reinterpret_cast<__m128>(m)) == 0xF;
#else
    return (m[0] & m[1] & m[2] & m[3]) != 0;
#endif
}

TriggerSystem::TriggerSystem(World&)
{
    // Room for a scene's colliders and pairs at their busiest, made with the
    // world, so that a step never grows a list in play.
    constexpr size_t COLLIDERS = 1024, PAIRS = 1024;
    for (auto* list : {&remap, &order, &idle, &pairCount, &pairsOfProxyStart, &pairsOfProxyFill})
        list->reserve(COLLIDERS + 1);
    proxies.reserve(COLLIDERS);
    fresh.reserve(COLLIDERS);
    placements.reserve(COLLIDERS);
    sorted.reserve(COLLIDERS + 1);
    large.reserve(COLLIDERS);
    extents.reserve(256); // a sample of at most 255
    for (auto* list : {&pairs, &found, &next, &ended})
        list->reserve(PAIRS);
    pairsOfProxy.reserve(2 * PAIRS);
}

void TriggerSystem::Add(BoxCollider& collider)
{
    if (collider.proxy != BoxCollider::NO_PROXY)
        return;
    collider.proxy = static_cast<uint32_t>(proxies.size());
    proxies.push_back({&collider, &collider.GetObject(), collider.CreationIndex()});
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
    // Colliders created since the last step join the order at its end.
    for (uint32_t i = static_cast<uint32_t>(order.size()); i < proxies.size(); ++i)
        order.push_back(i);
    if (anyRemoved)
        RemoveDestroyed();
    Refresh();
    Place();
    Sweep();
    Merge();
    Dispatch();
}

void TriggerSystem::RemoveDestroyed()
{
    // Each hole is filled from the end: only the colliders moved learn a new
    // place, so destroying one collider of many costs little.
    remap.resize(proxies.size());
    for (uint32_t i = 0; i < remap.size(); ++i)
        remap[i] = i;
    const auto trim = [this] {
        while (!proxies.empty() && !proxies.back().collider) {
            remap[proxies.size() - 1] = BoxCollider::NO_PROXY;
            proxies.pop_back();
        }
    };
    trim();
    for (uint32_t i = 0; i < proxies.size(); ++i) {
        if (proxies[i].collider)
            continue;
        // The last one lies where it always did, and it is alive.
        const uint32_t last = static_cast<uint32_t>(proxies.size() - 1);
        remap[i] = BoxCollider::NO_PROXY;
        remap[last] = i;
        proxies[i] = proxies[last];
        proxies[i].collider->proxy = i;
        proxies.pop_back();
        trim();
    }
    std::erase_if(order, [this](uint32_t& p) {
        p = remap[p];
        return p == BoxCollider::NO_PROXY;
    });
    anyRemoved = false;
}

void TriggerSystem::Refresh()
{
    // In the proxies' order: the colliders are read one after another, not
    // at random.
    const uint32_t count = static_cast<uint32_t>(proxies.size());
    fresh.resize(count);
    placements.resize(count);
    turned.clear();
    // Each collider leads to its object and transform, lying elsewhere in
    // memory: on a large field every one of them is a cache miss unless it
    // is asked for ahead.
    constexpr uint32_t AHEAD = 8;
    for (uint32_t i = 0; i < count; ++i) {
        if (i + AHEAD < count) {
            const char* collider = reinterpret_cast<const char*>(proxies[i + AHEAD].collider);
            __builtin_prefetch(collider);
            __builtin_prefetch(collider + sizeof(BoxCollider) - 1);
            const Transform& transform = proxies[i + AHEAD].object->GetTransform();
            __builtin_prefetch(transform.PositionBytes());
            __builtin_prefetch(transform.ScaleBytes());
        }
        const BoxCollider& c = *proxies[i].collider;
        Entry& e = fresh[i];
        e.proxy = i;
        bool live = c.IsActiveAndEnabled() && c.HasStarted();
        if (live) {
            Vec3 min, max;
            OrientedBox box;
            e.turned = NOT_TURNED;
            if (!c.WorldBox(box, min, max)) {
                e.turned = static_cast<uint32_t>(turned.size());
                turned.push_back(box);
            }
            placements[i] = {box.center, box.halfExtents};
            const bool trigger = c.IsTrigger();
            e.min[0] = min.x;
            e.min[1] = min.y;
            e.min[2] = min.z;
            e.min[3] = trigger ? TRIGGER_MIN : SOLID_MIN;
            e.max[0] = max.x;
            e.max[1] = max.y;
            e.max[2] = max.z;
            e.max[3] = trigger ? TRIGGER_MAX : SOLID_MAX;
            // A box placed at NaN (a broken transform) can overlap nothing.
            live = min.x <= max.x && std::isfinite(min.x) && std::isfinite(max.x) && min.y <= max.y &&
                   min.z <= max.z;
        }
        if (!live)
            e.min[0] = INF;
    }
}

void TriggerSystem::Place()
{
    const uint32_t count = static_cast<uint32_t>(fresh.size());
    // The cell: twice the median of the boxes' larger extent in the ground
    // plane (of a sample of them), so that nearly every box spans at most
    // two cells each way and a cell holds about one box. It changes only
    // when the boxes' sizes have changed much: then every box changes cell.
    extents.clear();
    const uint32_t stride = count / 255 + 1;
    for (uint32_t i = 0; i < count; i += stride)
        if (fresh[i].min[0] != INF)
            extents.push_back(std::max(fresh[i].max[0] - fresh[i].min[0], fresh[i].max[2] - fresh[i].min[2]));
    bool resort = false;
    if (!extents.empty()) {
        const auto middle = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2);
        std::nth_element(extents.begin(), middle, extents.end());
        float wanted = 2 * *middle;
        if (!(wanted > 0) || !std::isfinite(wanted) || !std::isfinite(1 / wanted))
            wanted = 1; // points, or no sensible size: any cell will do
        if (cellSize == 0 || wanted > cellSize * 1.5f || wanted < cellSize / 1.5f) {
            cellSize = wanted;
            resort = true;
        }
    }
    inverseCell = cellSize > 0 ? 1 / cellSize : 1;
    const float inverse = inverseCell;

    // In the order of the step before, so that the list is nearly sorted.
    sorted.resize(count + 1);
    large.clear();
    idle.clear();
    size_t placed = 0;
    constexpr size_t AHEAD = 8;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + AHEAD < order.size())
            __builtin_prefetch(&fresh[order[k + AHEAD]]);
        const Entry& e = fresh[order[k]];
        if (e.min[0] == INF) {
            idle.push_back(e.proxy);
            continue;
        }
        const int32_t x0 = CellOf(e.min[0], inverse), z0 = CellOf(e.min[2], inverse);
        if (CellOf(e.max[0], inverse) - x0 > 1 || CellOf(e.max[2], inverse) - z0 > 1) {
            large.push_back(e);
            continue;
        }
        Entry& s = sorted[placed++];
        s = e;
        s.cell = CellKey(x0, z0);
    }
    sorted.resize(placed);

    // Insertion sort: between steps few boxes change cell, so this is close
    // to one pass. A scene that reshuffles everything falls back to a full sort.
    size_t moves = 0;
    const size_t budget = placed * 8 + 64;
    for (size_t i = 1; i < placed && !resort; ++i) {
        if (sorted[i - 1].cell <= sorted[i].cell)
            continue;
        const Entry entry = sorted[i];
        size_t j = i;
        while (j > 0 && sorted[j - 1].cell > entry.cell) {
            sorted[j] = sorted[j - 1];
            --j;
        }
        sorted[j] = entry;
        moves += i - j;
        resort = moves > budget;
    }
    if (resort)
        std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.cell < b.cell; });
    // A last entry past every cell ends each run of the sweep.
    sorted.emplace_back().cell = NO_CELL;
}

OrientedBox TriggerSystem::BoxOf(const Entry& e) const
{
    if (e.turned != NOT_TURNED)
        return turned[e.turned];
    OrientedBox box; // along the world's axes
    box.center = placements[e.proxy].center;
    box.halfExtents = placements[e.proxy].halfExtents;
    return box;
}

void TriggerSystem::Narrow(const Entry& a, const Entry& b)
{
    uint32_t ia = a.proxy, ib = b.proxy;
    const Proxy* pa = &proxies[ia];
    const Proxy* pb = &proxies[ib];
    if (pa->object == pb->object)
        return;
    if (!Overlaps(BoxOf(a), BoxOf(b)))
        return;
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
    order.clear();
    // Two boxes that span at most two cells each way and overlap have low
    // corners at most one cell apart along each axis. So each box is
    // checked against the boxes after it in its cell and the next cell of
    // the row, and against the three cells of the next row from one cell
    // back: every pair once. The list ends with an entry past every cell.
    const Entry* s = sorted.data();
    const size_t n = sorted.size() - 1;
    size_t right = 0, above = 0, aboveEnd = 0;
    for (size_t begin = 0; begin < n;) {
        const uint64_t cell = s[begin].cell;
        size_t end = begin + 1;
        while (s[end].cell == cell)
            ++end;
        right = std::max(right, end);
        while (s[right].cell <= cell + 1)
            ++right;
        while (s[above].cell < cell + ROW - 1)
            ++above;
        aboveEnd = std::max(aboveEnd, above);
        while (s[aboveEnd].cell <= cell + ROW + 1)
            ++aboveEnd;
        for (size_t i = begin; i < end; ++i) {
            const Entry& a = s[i];
            order.push_back(a.proxy);
            for (size_t j = i + 1; j < right; ++j)
                if (Meet(a, s[j])) [[unlikely]]
                    Narrow(a, s[j]);
            for (size_t j = above; j < aboveEnd; ++j)
                if (Meet(a, s[j])) [[unlikely]]
                    Narrow(a, s[j]);
        }
        begin = end;
    }
    SweepLarge();
    for (const Entry& e : large)
        order.push_back(e.proxy);
    order.insert(order.end(), idle.begin(), idle.end());
    std::sort(found.begin(), found.end());
}

void TriggerSystem::SweepLarge()
{
    // A small box that meets a large one has its low corner at most one cell
    // before the large one's: in each row from one before the large box's
    // first to its last, the cells from one before its first to its last,
    // found by a search. A box that spans a great many rows is checked
    // against every box instead.
    const float inverse = inverseCell;
    const Entry* s = sorted.data();
    const size_t n = sorted.size() - 1;
    const auto byCell = [](const Entry& e, uint64_t cell) { return e.cell < cell; };
    for (size_t l = 0; l < large.size(); ++l) {
        const Entry& box = large[l];
        for (size_t m = l + 1; m < large.size(); ++m)
            if (Meet(box, large[m]))
                Narrow(box, large[m]);
        const int64_t x0 = std::max<int64_t>(CellOf(box.min[0], inverse) - 1, -CELL_LIMIT);
        const int64_t x1 = CellOf(box.max[0], inverse);
        const int64_t z0 = std::max<int64_t>(CellOf(box.min[2], inverse) - 1, -CELL_LIMIT);
        const int64_t z1 = CellOf(box.max[2], inverse);
        if ((z1 - z0 + 1) * 32 > static_cast<int64_t>(n)) {
            for (size_t j = 0; j < n; ++j)
                if (Meet(box, s[j]))
                    Narrow(box, s[j]);
            continue;
        }
        for (int64_t z = z0; z <= z1; ++z) {
            const uint64_t last = CellKey(x1, z);
            for (const Entry* e = std::lower_bound(s, s + n, CellKey(x0, z), byCell); e->cell <= last; ++e)
                if (Meet(box, *e))
                    Narrow(box, *e);
        }
    }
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
                e.proxyA = e.a->proxy;
                e.proxyB = e.b->proxy;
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
    pairCount.assign(proxies.size(), 0);
    for (const Pair& p : pairs) {
        ++pairCount[p.proxyA];
        ++pairCount[p.proxyB];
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
    // Hooks never add pairs, so indices hold while they run. On a large
    // field each object, its component list and its components are cache
    // misses: they are asked for a few pairs ahead, one link at a time.
    const auto ahead = [this](size_t at, int depth) {
        if (at >= pairs.size() || !pairs[at].Alive())
            return;
        for (const uint32_t proxy : {pairs[at].proxyA, pairs[at].proxyB}) {
            const SceneObject* o = proxies[proxy].object;
            if (depth == 0) {
                // Its flags and component list lie at its end.
                __builtin_prefetch(o);
                __builtin_prefetch(reinterpret_cast<const char*>(o) + sizeof(SceneObject) - 1);
            } else if (depth == 1) {
                __builtin_prefetch(o->Components().data());
            } else if (depth == 2) {
                // A component's handle, then its flags on the next line.
                for (const auto& c : o->Components()) {
                    __builtin_prefetch(c.get());
                    __builtin_prefetch(reinterpret_cast<const char*>(c.get()) + sizeof(Component) - 1);
                }
            }
            else // the handles' slots, which Notify resolves
                for (const auto& c : o->Components())
                    if (c->Handle().index < detail::objectSlotCount)
                        __builtin_prefetch(&detail::objectSlots[c->Handle().index]);
        }
    };
    for (size_t i = 0; i < pairs.size(); ++i) {
        ahead(i + 16, 0);
        ahead(i + 12, 1);
        ahead(i + 8, 2);
        ahead(i + 4, 3);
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
    const uint32_t place = collider->proxy;
    if (place == BoxCollider::NO_PROXY)
        return;
    collider->proxy = BoxCollider::NO_PROXY;
    proxies[place].collider = nullptr;
    anyRemoved = true;
    // Outside a step's hooks `ended` is empty and `pairs` is what the last
    // step found (less any ended since): a collider in none has nothing to leave.
    if (busy == 0 && (place >= pairCount.size() || pairCount[place] == 0))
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
