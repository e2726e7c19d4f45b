#pragma once
// The tween engine: a pool of tween records stepped once a frame, in the
// frame's tween stage (after routines, before the after-update steps), by
// scaled frame time, or real frame time for real-time tweens. Gameplay code
// uses the Tweens shorthands and the Tween handles; this class is the engine
// side and what tests and benchmarks step directly.
//
// Records live in fixed-size chunks, so a callback that creates tweens never
// moves a record that is being stepped. A killed record keeps its slot until
// the end of the next tween stage, so a callback may kill its own tween (or
// any other) safely; the handle reads as dead at once. Once the pool has
// grown to the number of tweens alive, stepping allocates nothing.
//
// The records, lanes and the table of kinds are in TweenInternal.h; the
// members below are defined one file per concern:
//   TweenPool.cpp         slots, creation, handle lookups, queries
//   TweenStage.cpp        the frame's tween stage: advance, merge, kill, complete
//   TweenPlay.cpp         playing one record to a time: loops, start, callbacks
//   TweenKinds.cpp        the table of kinds: start values and applied values
//   TweenPath.cpp         paths: sampling, walking, waypoints
//   SequenceTimeline.cpp  sequences: layout, playing and rewinding the timeline
//   TweenLane.cpp         the lane: steady steps of plain tweens

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenKind.h"

namespace engine {

struct TweenRecord;
struct TweenLinks;
struct TweenExtra;
struct TweenLane;
struct TweenSlot;
struct TweenRoom;

// Where an item goes on a sequence's timeline.
enum class SequencePlace : uint8_t { Append, Join, Insert };

class TweenSystem : public WorldSystem {
public:
    explicit TweenSystem(World& world);
    ~TweenSystem() override;

    // The tween engine of the current world, or null when it has none yet.
    static TweenSystem* Active();

    void OnAdvance(World& world) override;
    // One tween stage: scaled tweens move by `scaledDelta`, real-time ones by `realDelta`.
    void Advance(float scaledDelta, float realDelta);

    // Stops every tween of the world (sequences included); with `complete`
    // each first jumps to its end and runs its completion. Returns how many.
    int KillAll(bool complete = false);
    // Top-level tweens whose target is `target`.
    int Kill(ObjectHandle target, bool complete = false);
    int Complete(ObjectHandle target, bool withCallbacks = true);
    bool IsTweening(ObjectHandle target) const;

    // Alive top-level tweens and sequences (kept-alive completed ones included).
    int ActiveCount() const;
    // Slots the pool holds, used or not.
    size_t Capacity() const { return chunks.size() * CHUNK_SIZE; }
    // Seconds a tween has played, loops included.
    double ElapsedOf(Tween handle) const;
    // Moves a started tween to the other stage clock without a jump in its time.
    void SetRealTime(Tween handle, bool realTime);

    // --- used by the handles and the Tweens shorthands
    Tween Create(TweenKind kind, ObjectHandle target, float duration);
    // A colour kind's tween on `target` towards `end`.
    Tween CreateColor(TweenKind kind, ObjectHandle target, Color end, float duration);
    Sequence CreateSequence();
    // Null for an empty, dead or recycled handle. The writable lookup takes
    // the tween out of the lane, since the caller may change its settings.
    TweenRecord* Find(Tween handle);
    const TweenRecord* Find(Tween handle) const;
    // For writing the cold part: marks it in use, so that steps and the
    // slot's release look at it only for tweens that have one.
    TweenExtra& Extra(Tween handle);
    TweenLinks& Links(Tween handle);
    void KillTween(Tween handle, bool complete);
    void CompleteTween(Tween handle, bool withCallbacks);
    void AddToSequence(Sequence seq, Tween tween, SequencePlace place, float time);
    // A callback (or, with `seconds` > 0, a pause) on a sequence's timeline.
    void AddTimelineItem(Sequence seq, std::function<void()> fn, float seconds, SequencePlace place, float time);
    // The storage released tweens' paths, shakes and timelines leave for the next ones.
    TweenRoom& Room() { return *room; }

private:
    friend struct TweenSlot;
    static constexpr uint32_t CHUNK_SHIFT = 8;
    static constexpr uint32_t CHUNK_SIZE = 1u << CHUNK_SHIFT;
    struct Chunk; // TweenInternal.h

    // Slot accessors, inline in TweenInternal.h.
    TweenRecord& At(uint32_t i);
    const TweenRecord& At(uint32_t i) const;
    TweenExtra& ExtraAt(uint32_t i);
    TweenLinks& LinksAt(uint32_t i);
    const TweenLinks& LinksAt(uint32_t i) const;
    TweenLane& LaneAt(uint32_t i);
    TweenSlot SlotAt(uint32_t i);

    // --- pool (TweenPool.cpp)
    uint32_t Allocate();
    void Free(uint32_t i);
    bool TargetsAlive(uint32_t i) const;

    // --- stage (TweenStage.cpp)
    void MergePending();
    void ReleaseDying();
    template <class Pick>
    void Collect(Pick&& pick);

    // --- playing (TweenPlay.cpp)
    // Plays record `i` to `position` seconds (loops included). `callbacks`
    // false suppresses every callback (nested ones too); `forceEnd` treats
    // the position as the end of the last loop.
    void PlayTo(uint32_t i, double position, bool callbacks, bool forceEnd);
    // Captures the start value (and a speed-based duration), then runs the start callback.
    void StartTween(uint32_t i, bool callbacks);
    // Writes the value at eased progress `eased` through the kind's row.
    void ApplyValue(uint32_t i, float eased, bool callbacks);
    double FinalPosition(uint32_t i) const;

    // --- sequences (SequenceTimeline.cpp)
    bool CanTakeItems(Sequence seq);
    void LayoutSequence(uint32_t i);
    void PlaySequenceTo(uint32_t i, double playhead, bool forward, bool callbacks);
    void RewindSequence(uint32_t i);

    // --- the lane (TweenLane.cpp)
    // The steady steps of the run of tweens in the lane from active[k] on.
    size_t StepLaneRun(size_t k, size_t n, size_t& kept);
    // The first and the last step of a plain tween, as the general step
    // plays them; false (having changed nothing) when the general step must run.
    bool StartInLane(uint32_t i, TweenRecord& r, double position);
    bool FinishInLane(uint32_t i, const TweenLane& lane);
    // After a general step: puts the tween in the lane when it may run there.
    void JoinLaneIfAllowed(uint32_t i);

    World& world;
    std::vector<std::unique_ptr<Chunk>> chunks;
    // One per slot, in one array so that the steady step reaches it without
    // the chunk table; it grows with the chunks (never inside a steady step).
    std::vector<TweenLane> lanes;
    uint32_t nextUnused = 1; // slot 0 stays empty so that an empty handle never resolves
    std::vector<uint32_t> freeList;
    std::vector<uint32_t> active;  // top-level records in creation order
    std::vector<uint32_t> pending; // created since the last merge
    std::vector<uint32_t> dying;   // killed, waiting for the end of a tween stage
    std::vector<Tween> scratch;    // tweens picked by a kill or complete request
    std::unique_ptr<TweenRoom> room;
    int depth = 0;                 // inside Advance (slots are not released then)
    size_t stageFrees = 0;         // top-level tweens killed since the stage began
    // Sums of the stages' time steps: scaled, then real (TweenLane::REAL_TIME >> 2).
    double clocks[2] = {0, 0};
};

} // namespace engine
