#pragma once
// Timed routines: C++20 coroutines started on a component.
//
//   Routine Pulse(Ref<Gem> gem)
//   {
//       co_await WaitSeconds{0.2f};     // scaled game time
//       ...
//       co_await WaitEndOfFrame{};
//       co_await Other();               // runs another routine to its end
//   }
//   component.StartRoutine(Pulse(gem));
//
// Trap (g++ 12): when a routine is destroyed while suspended, a temporary of
// the suspending co_await expression that owns something (a lambda capturing
// a shared_ptr or a string, a std::function) may be destroyed twice. Name such
// a value before the co_await:
//
//   auto ready = [state] { return state->done; };   // not inside the co_await
//   co_await WaitUntil{ready};
//
// Lambdas that capture only pointers and references are safe inline.
//
// A routine runs at once up to its first wait. Waits on time, frames and
// conditions end in the frame's routine step; end-of-frame waits end at the
// end of the frame. A routine stops (its frame is destroyed, locals included)
// when its component is destroyed or its object is deactivated.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class RoomBank;

using RoutineId = uint64_t;

enum class WaitKind : uint8_t { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until, Child };

struct RoutinePromise;
using RoutineHandle = std::coroutine_handle<RoutinePromise>;


class Routine {
public:
    using promise_type = RoutinePromise;

    Routine() = default;
    explicit Routine(RoutineHandle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // The scheduler takes the coroutine over.
    RoutineHandle Release()
    {
        RoutineHandle h = handle;
        handle = {};
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(handle); }

    // `co_await routine` inside another routine: runs it as a child.
    bool await_ready() const noexcept { return !handle; }
    bool await_suspend(RoutineHandle parent);
    void await_resume() const noexcept {}

private:
    RoutineHandle handle;
};

struct RoutinePromise {
    WaitKind wait = WaitKind::None;
    double until = 0.0;       // Seconds and RealSeconds
    int64_t frame = 0;        // NextFrame: the frame in which the wait began
    std::function<bool()> condition; // Until
    RoutineId id = 0;

    Routine get_return_object() { return Routine(RoutineHandle::from_promise(*this)); }

    // Frames come from per-thread free lists by size, so that starting a
    // routine seldom reaches the general allocator.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};

// Waits for `seconds` of scaled game time; at least until the next frame.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const;
    void await_resume() const noexcept {}
};

// Waits for `seconds` of real time, whatever the time scale.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the routine step of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const;
    void await_resume() const noexcept {}
};

// Resumes at the end of the current frame.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const noexcept { h.promise().wait = WaitKind::EndOfFrame; }
    void await_resume() const noexcept {}
};

namespace detail {
// Where a WaitUntil leaves its condition for the routine that awaits it.
std::function<bool()>& PendingCondition();
} // namespace detail

// Resumes in the first routine step (from the next frame on) in which the
// condition holds. The awaiter itself owns nothing (see the trap above): the
// condition goes straight to the routine.
struct WaitUntil {
    template <class F>
    WaitUntil(F&& condition) // NOLINT: implicit on purpose, `co_await WaitUntil{cond}`
    {
        detail::PendingCondition() = std::function<bool()>(static_cast<F&&>(condition));
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const;
    void await_resume() const noexcept {}
};

class RoutineScheduler {
public:
    RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    RoutineId Start(Routine routine, ObjectHandle owner);
    void Stop(RoutineId id);
    void StopAllOf(ObjectHandle owner);
    // Every routine of any of these owners, in one pass; the list is sorted
    // and cleared of repeats in place (its storage stays the caller's).
    void StopAllOf(std::vector<ObjectHandle>&& owners);
    bool IsRunning(RoutineId id) const;
    size_t Count() const;

    // The frame's routine step, and its end-of-frame step.
    void RunFrameStep(double time, double realTime, int64_t frame);
    void RunEndOfFrame();

    // Used by `co_await routine`.
    bool StartChild(RoutineHandle child, RoutineHandle parent);

private:
    // An owner's routines, in start order; ids of ended ones are dropped as
    // they pile up.
    struct Owned {
        std::vector<RoutineId> ids;
        size_t live = 0;
    };
    // The list is in start order (ids only grow, and compaction keeps the
    // order), which is the order routines resume in; a stopped entry leaves
    // a hole until the next compaction.
    struct Entry {
        RoutineHandle handle;
        ObjectHandle owner;
        Owned* record = nullptr; // the owner's record: it stays while this entry lives
        RoutineId id = 0;
        RoutineId parent = 0; // waiting on this entry's end
        RoutineId child = 0;  // the routine this one waits on
        bool running = false;
        bool stopRequested = false;
    };
    static uint64_t Key(ObjectHandle h) { return (static_cast<uint64_t>(h.index) << 32) | h.generation; }

    Entry* Find(RoutineId id);
    const Entry* Find(RoutineId id) const;
    bool Ready(const RoutinePromise& p, double time, double realTime, int64_t frame) const;
    // Resumes an entry and, when it ends, the parents that waited on it.
    void Resume(size_t index);
    void Kill(Entry& e);
    // Kills every live routine of these owners (sorted, no repeats) in start
    // order, those started meanwhile included.
    void KillOwned(const std::vector<ObjectHandle>& owners);
    void Forget(Owned& record);
    // Lists a new routine under its owner and at the end of the list.
    void Add(RoutineHandle handle, ObjectHandle owner, RoutineId id);
    // Drops the holes once they are many (`always`: once there are any).
    void Compact(bool always = false);

    std::vector<Entry> entries;
    using OwnedMap = std::unordered_map<uint64_t, Owned>;
    OwnedMap owned; // nodes stay put: entries point at them
    // Records of owners that are gone, kept (with their lists' storage) for
    // the next new owners: objects made in play that start routines.
    std::vector<OwnedMap::node_type> spareOwned;
    // The records' id lists: a new owner's list comes from what gone owners' lists grew.
    std::unique_ptr<RoomBank<RoutineId>> idRoom;
    Owned* lastOwned = nullptr; // the record of the owner that started a routine last
    uint64_t lastOwnerKey = 0;
    std::vector<ObjectHandle> ownerScratch;
    std::vector<RoutineId> idScratch;
    RoutineId nextId = 1;
    size_t holes = 0;
    int depth = 0;
};

} // namespace engine
