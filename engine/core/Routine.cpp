#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept
{
    if (this != &o) {
        if (handle)
            handle.destroy();
        handle = o.handle;
        o.handle = {};
    }
    return *this;
}

Routine::~Routine()
{
    if (handle)
        handle.destroy();
}

bool Routine::await_suspend(RoutineHandle parent)
{
    return World::Current().Routines().StartChild(Release(), parent);
}

void RoutinePromise::unhandled_exception()
{
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("A routine stopped on an exception: {}", e.what());
    } catch (...) {
        Log::Error("A routine stopped on an exception");
    }
}

void WaitSeconds::await_suspend(RoutineHandle h) const
{
    auto& p = h.promise();
    const World& w = World::Current();
    p.wait = WaitKind::Seconds;
    p.until = w.time.time + seconds;
    p.frame = w.time.frameCount;
}

void WaitRealSeconds::await_suspend(RoutineHandle h) const
{
    auto& p = h.promise();
    const World& w = World::Current();
    p.wait = WaitKind::RealSeconds;
    p.until = w.GetClock().Now() + seconds;
    p.frame = w.time.frameCount;
}

void NextFrame::await_suspend(RoutineHandle h) const
{
    auto& p = h.promise();
    p.wait = WaitKind::NextFrame;
    p.frame = World::Current().time.frameCount;
}

std::function<bool()>& detail::PendingCondition()
{
    static std::function<bool()> pending;
    return pending;
}

void WaitUntil::await_suspend(RoutineHandle h) const
{
    auto& p = h.promise();
    p.wait = WaitKind::Until;
    p.condition = std::move(detail::PendingCondition());
    detail::PendingCondition() = nullptr;
    p.frame = World::Current().time.frameCount;
}

// ---------------------------------------------------------------- scheduler

RoutineScheduler::~RoutineScheduler()
{
    for (Entry& e : entries)
        if (e.handle)
            e.handle.destroy();
}

RoutineId RoutineScheduler::Start(Routine routine, ObjectHandle owner)
{
    RoutineHandle h = routine.Release();
    if (!h)
        return 0;
    const RoutineId id = nextId++;
    h.promise().id = id;
    entries.push_back({h, owner, id, 0, 0, false, false});
    Owned& o = owned[Key(owner)];
    o.ids.push_back(id);
    ++o.live;
    Resume(entries.size() - 1);
    Compact();
    return IsRunning(id) ? id : 0;
}

bool RoutineScheduler::StartChild(RoutineHandle child, RoutineHandle parent)
{
    if (!child)
        return false;
    const RoutineId parentId = parent.promise().id;
    const Entry* p = Find(parentId);
    const ObjectHandle owner = p ? p->owner : ObjectHandle{};
    const RoutineId id = nextId++;
    child.promise().id = id;
    entries.push_back({child, owner, id, 0, 0, false, false});
    Owned& o = owned[Key(owner)];
    o.ids.push_back(id);
    ++o.live;
    const size_t index = entries.size() - 1;
    // Run the child up to its first wait; if it ends there, the parent goes on at once.
    entries[index].running = true;
    ++depth;
    child.resume();
    --depth;
    Entry& e = entries[index];
    e.running = false;
    if (e.handle.done() || e.stopRequested) {
        Kill(e);
        return false;
    }
    e.parent = parentId;
    if (Entry* waiting = Find(parentId))
        waiting->child = id;
    parent.promise().wait = WaitKind::Child;
    return true;
}

void RoutineScheduler::Stop(RoutineId id)
{
    Entry* e = Find(id);
    if (!e)
        return;
    // Its child first: it belongs to the routine that waits on it. A frame
    // that goes may stop more; the list keeps its places until the walk ends.
    ++depth;
    if (const RoutineId child = e->child; child != 0)
        if (const Entry* c = Find(child); c && c->parent == id)
            Stop(child);
    e = Find(id);
    if (e)
        Kill(*e);
    if (--depth == 0)
        Compact();
}

void RoutineScheduler::KillOwned(const std::vector<ObjectHandle>& owners)
{
    // A frame that goes may stop or start more; the list keeps its places
    // until the walk ends. Routines started meanwhile on these owners go
    // too, after the others, as a walk over the whole list would reach them.
    ++depth;
    std::vector<RoutineId> ids;
    ids.swap(idScratch); // a nested stop finds the scratch empty and makes its own
    RoutineId seen = 0;  // ids up to this one have been dealt with
    for (;;) {
        const RoutineId last = nextId - 1;
        ids.clear();
        for (const ObjectHandle owner : owners)
            if (auto it = owned.find(Key(owner)); it != owned.end())
                for (const RoutineId id : it->second.ids)
                    if (id > seen)
                        ids.push_back(id);
        if (ids.empty())
            break;
        if (owners.size() > 1)
            std::sort(ids.begin(), ids.end());
        for (const RoutineId id : ids)
            if (Entry* e = Find(id))
                Kill(*e);
        seen = last;
    }
    for (const ObjectHandle owner : owners)
        if (auto it = owned.find(Key(owner)); it != owned.end() && it->second.live == 0)
            owned.erase(it);
    ids.clear();
    if (ids.capacity() > idScratch.capacity())
        idScratch.swap(ids);
    if (--depth == 0)
        Compact();
}

void RoutineScheduler::StopAllOf(ObjectHandle owner)
{
    if (!owned.contains(Key(owner)))
        return;
    ownerScratch.assign(1, owner);
    std::vector<ObjectHandle> one;
    one.swap(ownerScratch);
    KillOwned(one);
    if (one.capacity() > ownerScratch.capacity())
        ownerScratch.swap(one);
}

void RoutineScheduler::StopAllOf(std::vector<ObjectHandle> owners)
{
    std::sort(owners.begin(), owners.end());
    owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
    KillOwned(owners);
}

bool RoutineScheduler::IsRunning(RoutineId id) const
{
    const Entry* e = Find(id);
    return e && !e->stopRequested;
}

size_t RoutineScheduler::Count() const
{
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.handle && !e.stopRequested; }));
}

RoutineScheduler::Entry* RoutineScheduler::Find(RoutineId id)
{
    return const_cast<Entry*>(static_cast<const RoutineScheduler*>(this)->Find(id));
}

const RoutineScheduler::Entry* RoutineScheduler::Find(RoutineId id) const
{
    // Ids grow along the list, one by one as routines start, so the entry of
    // `id` lies within the last `nextId - id` entries and at most at index
    // `id - first id`: a routine started lately is found at once.
    if (entries.empty() || id < entries.front().id || id >= nextId)
        return nullptr;
    const size_t fromEnd = static_cast<size_t>(nextId - id);
    const auto lo = entries.begin() + static_cast<std::ptrdiff_t>(entries.size() > fromEnd ? entries.size() - fromEnd : 0);
    const auto hi = entries.begin() + static_cast<std::ptrdiff_t>(
                                          std::min<RoutineId>(entries.size(), id - entries.front().id + 1));
    const auto it = std::lower_bound(lo, hi, id, [](const Entry& e, RoutineId x) { return e.id < x; });
    return it != hi && it->id == id && it->handle ? &*it : nullptr;
}

bool RoutineScheduler::Ready(const RoutinePromise& p, double time, double realTime, int64_t frame) const
{
    switch (p.wait) {
    case WaitKind::None: return true;
    case WaitKind::Seconds: return p.frame < frame && time >= p.until;
    case WaitKind::RealSeconds: return p.frame < frame && realTime >= p.until;
    case WaitKind::NextFrame: return p.frame < frame;
    case WaitKind::Until: return p.frame < frame && (!p.condition || p.condition());
    case WaitKind::EndOfFrame:
    case WaitKind::Child: return false;
    }
    return false;
}

void RoutineScheduler::Kill(Entry& e)
{
    if (!e.handle)
        return;
    if (e.running) {
        // Its own code asked for the stop; the frame goes once it suspends.
        e.stopRequested = true;
        return;
    }
    RoutineHandle h = e.handle;
    e.handle = {};
    ++holes;
    Forget(e.owner);
    h.destroy(); // may start or stop routines: `e` is not read after this
}

void RoutineScheduler::Forget(ObjectHandle owner)
{
    const auto it = owned.find(Key(owner));
    if (it == owned.end())
        return;
    // The record stays while its owner lives (StopAllOf lets it go), so that
    // an owner starting routine after routine does not make it anew each time.
    Owned& o = it->second;
    if (--o.live == 0)
        o.ids.clear();
    else if (o.ids.size() > 2 * o.live + 8) // keep the list short
        std::erase_if(o.ids, [this](RoutineId id) { return Find(id) == nullptr; });
}

void RoutineScheduler::Resume(size_t index)
{
    for (;;) {
        Entry& e = entries[index];
        if (!e.handle || e.stopRequested) {
            Kill(e);
            return;
        }
        e.handle.promise().wait = WaitKind::None;
        e.running = true;
        ++depth;
        e.handle.resume();
        --depth;
        Entry& after = entries[index]; // the vector may have grown
        after.running = false;
        if (after.stopRequested) {
            Kill(after);
            return;
        }
        if (!after.handle.done())
            return;
        const RoutineId parent = after.parent;
        Kill(after);
        if (parent == 0)
            return;
        // The parent waited on this routine: it goes on now.
        const Entry* p = Find(parent);
        if (!p)
            return;
        index = static_cast<size_t>(p - entries.data());
    }
}

void RoutineScheduler::RunFrameStep(double time, double realTime, int64_t frame)
{
    // Routines started during this step wait for the next one.
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (!entries[i].handle || entries[i].stopRequested)
            continue;
        if (Ready(entries[i].handle.promise(), time, realTime, frame))
            Resume(i);
    }
    Compact(true);
}

void RoutineScheduler::RunEndOfFrame()
{
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (!entries[i].handle || entries[i].stopRequested)
            continue;
        if (entries[i].handle.promise().wait == WaitKind::EndOfFrame)
            Resume(i);
    }
    Compact(true);
}

void RoutineScheduler::Compact(bool always)
{
    // Outside the frame steps only once more than half the list is holes, so
    // that a stop costs the same however many routines run.
    if (depth > 0 || holes == 0 || (!always && holes * 2 <= entries.size()))
        return;
    std::erase_if(entries, [](const Entry& e) { return !e.handle; });
    holes = 0;
}

} // namespace engine
