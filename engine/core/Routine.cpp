#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/RoomBank.h"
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

// ---------------------------------------------------------------- frames

namespace {
// Routine frames by size, in steps of 64 bytes up to 1 KiB; each thread keeps
// the frames it freed, a bounded number of each size, for the next routines
// it starts. Larger frames, and every frame under the address sanitizer
// (which must see each frame's life), go to the general allocator.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool POOLED = false;
#else
constexpr bool POOLED = true;
#endif
constexpr std::size_t FRAME_STEP = 64;
constexpr std::size_t FRAME_CLASSES = 16;
constexpr std::size_t KEPT_BYTES = std::size_t{1} << 20; // per size, per thread

class FramePool {
public:
    FramePool() = default;
    FramePool(const FramePool&) = delete;
    ~FramePool();
    void Clear()
    {
        for (Free*& head : free)
            while (head) {
                Free* next = head->next;
                ::operator delete(head);
                head = next;
            }
    }
    static std::size_t Class(std::size_t size) { return (size + FRAME_STEP - 1) / FRAME_STEP - 1; }
    void* Take(std::size_t c)
    {
        Free* head = free[c];
        if (!head)
            return ::operator new((c + 1) * FRAME_STEP);
        free[c] = head->next;
        --count[c];
        return head;
    }
    void Give(void* frame, std::size_t c)
    {
        if (count[c] * (c + 1) * FRAME_STEP >= KEPT_BYTES) {
            ::operator delete(frame);
            return;
        }
        auto* f = static_cast<Free*>(frame);
        f->next = free[c];
        free[c] = f;
        ++count[c];
    }

private:
    struct Free {
        Free* next;
    };
    Free* free[FRAME_CLASSES] = {};
    std::size_t count[FRAME_CLASSES] = {};
};

thread_local FramePool framePool;
// Set once the thread's pool is gone: routines destroyed later in the
// thread's exit (a world in a static) free their frames directly.
thread_local bool framePoolGone = false;

FramePool::~FramePool()
{
    framePoolGone = true;
    Clear();
}

bool Pooled(std::size_t size) { return POOLED && size <= FRAME_STEP * FRAME_CLASSES && !framePoolGone; }
} // namespace

void* RoutinePromise::operator new(std::size_t size)
{
    if (!Pooled(size))
        return ::operator new(size);
    return framePool.Take(FramePool::Class(size));
}

void RoutinePromise::operator delete(void* frame, std::size_t size) noexcept
{
    if (!Pooled(size))
        ::operator delete(frame);
    else
        framePool.Give(frame, FramePool::Class(size));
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

namespace {
constexpr size_t KEPT_OWNERS = 256; // records of gone owners kept for new ones
} // namespace

RoutineScheduler::RoutineScheduler() : idRoom(std::make_unique<RoomBank<RoutineId>>(KEPT_OWNERS))
{
    entries.reserve(256);
    owned.reserve(KEPT_OWNERS);
    spareOwned.reserve(KEPT_OWNERS);
    // Records for the owners play will bring, made now, at the world's start.
    for (uint64_t k = 0; k < KEPT_OWNERS / 2; ++k)
        spareOwned.push_back(owned.extract(owned.try_emplace(k).first));
    idRoom->Fill(KEPT_OWNERS / 2, 8);
}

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
    Add(h, owner, id);
    Resume(entries.size() - 1);
    Compact();
    return IsRunning(id) ? id : 0;
}

void RoutineScheduler::Add(RoutineHandle handle, ObjectHandle owner, RoutineId id)
{
    handle.promise().id = id;
    // An owner often starts routine after routine: its record is kept at hand.
    const uint64_t key = Key(owner);
    if (!lastOwned || lastOwnerKey != key) {
        auto it = owned.find(key);
        if (it == owned.end()) {
            if (!spareOwned.empty()) {
                // A gone owner's record: no routine lists it, and its list is empty.
                OwnedMap::node_type node = std::move(spareOwned.back());
                spareOwned.pop_back();
                node.key() = key;
                it = owned.insert(std::move(node)).position;
            } else {
                it = owned.try_emplace(key).first;
            }
        }
        lastOwned = &it->second;
        lastOwnerKey = key;
    }
    Owned& o = *lastOwned;
    idRoom->GrowForOne(o.ids);
    o.ids.push_back(id);
    ++o.live;
    Entry& e = entries.emplace_back(); // filled in place: no copy of a whole entry
    e.handle = handle;
    e.owner = owner;
    e.record = &o;
    e.id = id;
}

bool RoutineScheduler::StartChild(RoutineHandle child, RoutineHandle parent)
{
    if (!child)
        return false;
    const RoutineId parentId = parent.promise().id;
    const Entry* p = Find(parentId);
    const ObjectHandle owner = p ? p->owner : ObjectHandle{};
    const RoutineId id = nextId++;
    Add(child, owner, id);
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
        if (auto it = owned.find(Key(owner)); it != owned.end() && it->second.live == 0) {
            if (lastOwned == &it->second)
                lastOwned = nullptr;
            idRoom->Give(it->second.ids);
            if (spareOwned.size() < KEPT_OWNERS)
                spareOwned.push_back(owned.extract(it));
            else
                owned.erase(it);
        }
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

void RoutineScheduler::StopAllOf(std::vector<ObjectHandle>&& owners)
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
    if (entries.size() >= fromEnd) // where it is when nothing after it has gone yet
        if (const Entry& e = entries[entries.size() - fromEnd]; e.id == id)
            return e.handle ? &e : nullptr;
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
    Forget(*e.record);
    h.destroy(); // may start or stop routines: `e` is not read after this
}

void RoutineScheduler::Forget(Owned& o)
{
    // The record stays while its owner lives (StopAllOf lets it go once none
    // of its routines is left), so that an owner starting routine after
    // routine does not make it anew each time.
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
    if (depth > 0 || holes == 0)
        return;
    // Holes at the end go at once: a routine started and stopped leaves the
    // list as it was.
    while (!entries.empty() && !entries.back().handle) {
        entries.pop_back();
        --holes;
    }
    if (holes == 0 || (!always && holes * 2 <= entries.size()))
        return;
    std::erase_if(entries, [](const Entry& e) { return !e.handle; });
    holes = 0;
}

} // namespace engine
