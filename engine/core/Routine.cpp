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
        Log::Error(std::string("A routine stopped on an exception: ") + e.what());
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
    entries.push_back({h, owner, id, 0, false, false});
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
    const RoutineId id = nextId++;
    child.promise().id = id;
    entries.push_back({child, p ? p->owner : ObjectHandle{}, id, 0, false, false});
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
    parent.promise().wait = WaitKind::Child;
    return true;
}

void RoutineScheduler::Stop(RoutineId id)
{
    Entry* e = Find(id);
    if (!e)
        return;
    // Children first: they belong to the routine that waits on them. A frame
    // that goes may stop more; the list keeps its places until the walk ends.
    ++depth;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].handle && entries[i].parent == id)
            Stop(entries[i].id);
    e = Find(id);
    if (e)
        Kill(*e);
    if (--depth == 0)
        Compact();
}

template <class Pick>
void RoutineScheduler::KillWhere(Pick&& pick)
{
    // A frame that goes may stop or start more; the list keeps its places
    // until the walk ends.
    ++depth;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].handle && pick(entries[i]))
            Kill(entries[i]);
    if (--depth == 0)
        Compact();
}

void RoutineScheduler::StopAllOf(ObjectHandle owner)
{
    KillWhere([owner](const Entry& e) { return e.owner == owner; });
}

void RoutineScheduler::StopAllOf(std::vector<ObjectHandle> owners)
{
    std::sort(owners.begin(), owners.end());
    KillWhere([&owners](const Entry& e) { return std::binary_search(owners.begin(), owners.end(), e.owner); });
}

bool RoutineScheduler::IsRunning(RoutineId id) const
{
    const Entry* e = Find(id);
    return e && e->handle && !e->stopRequested;
}

size_t RoutineScheduler::Count() const
{
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.handle && !e.stopRequested; }));
}

RoutineScheduler::Entry* RoutineScheduler::Find(RoutineId id)
{
    for (Entry& e : entries)
        if (e.id == id && e.handle)
            return &e;
    return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(RoutineId id) const
{
    for (const Entry& e : entries)
        if (e.id == id && e.handle)
            return &e;
    return nullptr;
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
    h.destroy();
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
        size_t p = entries.size();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].id == parent && entries[i].handle)
                p = i;
        if (p == entries.size())
            return;
        index = p;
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
    Compact();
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
    Compact();
}

void RoutineScheduler::Compact()
{
    if (depth > 0)
        return;
    std::erase_if(entries, [](const Entry& e) { return !e.handle; });
}

} // namespace engine
