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

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;

enum class TweenKind : uint8_t {
    Position,
    LocalPosition,
    Jump,
    Path,
    Scale,
    Rotate,
    LookAt,
    ShakeRotation,
    ImageColor,
    SpriteColor,
    TextColor,
    Value,    // any value through a getter and a setter
    Sequence,
    Callback, // a point on a sequence's timeline
    Interval, // a pause on a sequence's timeline
};

enum class TweenState : uint8_t {
    Free,    // in the free list
    Running, // alive and stepped (or driven by its sequence)
    Done,    // completed and kept alive
    Dead,    // killed; its slot is released at the end of the next tween stage
};

// Internal to the engine: the part of a tween read on every step, one cache
// line, so that stepping many tweens streams through as little memory as can be.
struct alignas(64) TweenRecord {
    enum Flags : uint16_t {
        STARTED = 1 << 0,
        COMPLETED = 1 << 1, // reached its end in the current pass
        SPEED_BASED = 1 << 2,
        REAL_TIME = 1 << 3,
        AUTO_KILL = 1 << 4,
        SNAPPING = 1 << 5,
        ORIENT = 1 << 6,    // path: face along the path
        FULL_TURN = 1 << 7, // rotation: Euler angles, not the shortest way
        LOCAL = 1 << 8,     // rotation: local, not world
        FADE_OUT = 1 << 9,  // shake: weakens towards the end
        TOP_DOWN = 1 << 10, // path orientation about the vertical only
        CATMULL_ROM = 1 << 11,
        HAS_UPDATE = 1 << 12, // an update callback is set
        HAS_OWNER = 1 << 13,
        NESTED = 1 << 14,     // driven by a sequence
        EXTRA = 1 << 15,      // its TweenExtra is in use (callbacks, paths, items...)
    };

    ObjectHandle target;     // what the tween acts on; empty for a plain value or a sequence
    TweenKind kind = TweenKind::Value;
    TweenState state = TweenState::Free;
    uint8_t ease = static_cast<uint8_t>(DEFAULT_EASE);
    uint8_t loopType = 0;    // a LoopType
    uint16_t flags = AUTO_KILL;
    int16_t count = 0;       // number of jumps, path resolution, shake vibrato
    int32_t loops = 1;       // -1: without end
    float duration = 0;      // one loop, seconds (a speed until a speed-based tween starts)
    // Top-level tweens: the stage clock (scaled, or real for real-time
    // tweens) at which the tween's time was 0. A steady step only reads the
    // record, so stepping many tweens writes no memory but their targets.
    double origin = 0;
    Vec4 from;               // start value, captured when the tween starts
    Vec4 to;                 // end value

    bool Has(uint16_t f) const { return (flags & f) != 0; }
    void Set(uint16_t f, bool on) { flags = on ? static_cast<uint16_t>(flags | f) : static_cast<uint16_t>(flags & ~f); }
    Ease GetEase() const { return static_cast<Ease>(ease); }
    bool Yoyo() const { return loopType == static_cast<uint8_t>(LoopType::Yoyo); }
};
static_assert(sizeof(TweenRecord) == 64);

// Internal: the rest of a tween's plain state, read on the first and last
// steps, by loops and by the handles.
struct TweenLinks {
    ObjectHandle owner;      // stops the tween when destroyed; empty for none
    uint32_t generation = 1;
    uint32_t parent = 0;     // the sequence driving it, 0 for a top-level tween
    int32_t loopIndex = 0;
    float overshoot = DEFAULT_OVERSHOOT;
    float param = 0;         // jump power, path look-ahead, shake randomness
    double elapsed = 0;      // seconds played, loops included, as of the last general step
};

// Internal: what a steady step of a plain tween reads, kept apart from the
// record. A top-level position, local position or scale tween with one loop,
// no per-step callback, no owner, no snapping and a curve other than Back is
// stepped from here alone through the middle of its run; `mode` 0 means the
// tween is stepped by the general machinery. Any request that may change a
// tween's settings or state (every non-const lookup, a kill) clears `mode`,
// and the general step fills it in again when the tween still qualifies.
struct TweenLane {
    enum Mode : uint8_t {
        NONE = 0,
        POSITION = 1,
        LOCAL_POSITION = 2,
        SCALE = 3,
        KIND_MASK = 3,
        REAL_TIME = 4, // on the real-time stage clock
    };
    double end = 0;             // the stage clock's reading at the end of the run
    float inverseDuration = 0;  // 1 / one loop's seconds
    // The target's handle; its slot, once checked, gives the transform.
    uint32_t targetIndex = 0;
    uint32_t targetGeneration = 0;
    uint8_t mode = NONE;
    uint8_t ease = 0;
    uint16_t hotOffset = 0;     // from the target object to the value written
    Vec3 from;                  // start value
    Vec3 delta;                 // end value less start value
};
static_assert(sizeof(TweenLane) == 48);

// Internal: one entry of a sequence's timeline.
struct SequenceItem {
    enum class Place : uint8_t { Append, Join, Insert };
    uint32_t index = 0; // record of the tween, callback or interval
    Place place = Place::Append;
    float insertTime = 0;
    float start = 0;    // where the layout put it, seconds from the sequence's start
};

// Internal: the cold part of a tween, read at start, on callbacks and by paths.
struct TweenExtra {
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::function<void(int)> onWaypoint;
    std::function<Vec4()> getter;
    std::function<void(Vec4)> setter;
    Vec3 aux;                      // rotation: end Euler angles; look-at: up; shake: strength
    std::vector<Vec3> points;      // path: waypoints (the start point first once started); shake: offsets
    std::vector<Vec3> samples;     // path: points along the path
    std::vector<float> lengths;    // path: distance along the path at each sample
    std::vector<SequenceItem> items;
    double lastPlayhead = 0;       // sequence: where the previous step left the timeline
    float lastDistance = -1;       // path: where the previous step left the object

    void Reset();
};

// Internal: the four floats a record keeps a value in.
namespace tween_detail {
inline Vec4 Pack(Vec3 v) { return {v.x, v.y, v.z, 0.0f}; }
inline Vec4 Pack(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec4 Pack(Color c) { return {c.r, c.g, c.b, c.a}; }
inline Vec3 UnpackVec3(Vec4 v) { return {v.x, v.y, v.z}; }
inline Quat UnpackQuat(Vec4 v) { return {v.x, v.y, v.z, v.w}; }
inline Color UnpackColor(Vec4 v) { return {v.x, v.y, v.z, v.w}; }
} // namespace tween_detail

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
    Sequence CreateSequence();
    TweenRecord* Find(Tween handle);
    const TweenRecord* Find(Tween handle) const;
    // For writing the cold part: marks it in use, so that steps and the
    // slot's release look at it only for tweens that have one.
    TweenExtra& Extra(Tween handle)
    {
        LaneAt(handle.index).mode = TweenLane::NONE;
        At(handle.index).Set(TweenRecord::EXTRA, true);
        return ExtraAt(handle.index);
    }
    TweenLinks& Links(Tween handle)
    {
        LaneAt(handle.index).mode = TweenLane::NONE;
        return LinksAt(handle.index);
    }
    void KillTween(Tween handle, bool complete);
    void CompleteTween(Tween handle, bool withCallbacks);
    void AddToSequence(Sequence seq, Tween tween, SequenceItem::Place place, float time);
    // A callback (or, with `seconds` > 0, a pause) on a sequence's timeline.
    void AddTimelineItem(Sequence seq, std::function<void()> fn, float seconds, SequenceItem::Place place, float time);

private:
    static constexpr uint32_t CHUNK_SHIFT = 8;
    static constexpr uint32_t CHUNK_SIZE = 1u << CHUNK_SHIFT;
    struct Chunk {
        std::array<TweenRecord, CHUNK_SIZE> records;
        std::array<TweenLinks, CHUNK_SIZE> links;
        std::array<TweenExtra, CHUNK_SIZE> extras;
    };

    TweenRecord& At(uint32_t i) { return chunks[i >> CHUNK_SHIFT]->records[i & (CHUNK_SIZE - 1)]; }
    const TweenRecord& At(uint32_t i) const { return chunks[i >> CHUNK_SHIFT]->records[i & (CHUNK_SIZE - 1)]; }
    TweenExtra& ExtraAt(uint32_t i) { return chunks[i >> CHUNK_SHIFT]->extras[i & (CHUNK_SIZE - 1)]; }
    TweenLinks& LinksAt(uint32_t i) { return chunks[i >> CHUNK_SHIFT]->links[i & (CHUNK_SIZE - 1)]; }
    const TweenLinks& LinksAt(uint32_t i) const { return chunks[i >> CHUNK_SHIFT]->links[i & (CHUNK_SIZE - 1)]; }
    TweenLane& LaneAt(uint32_t i) { return lanes[i]; }
    const TweenLane& LaneAt(uint32_t i) const { return lanes[i]; }

    uint32_t Allocate();
    void Free(uint32_t i);
    bool TargetsAlive(uint32_t i) const;

    // Plays record `i` to `position` seconds (loops included). `callbacks`
    // false suppresses every callback (nested ones too); `forceEnd` treats
    // the position as the end of the last loop.
    void Goto(uint32_t i, double position, bool callbacks, bool forceEnd);
    // The steady steps of the run of tweens in the lane from active[k] on.
    size_t StepLanes(size_t k, size_t n, size_t& kept);
    // The first and the last step of a plain tween, as the general step
    // plays them; false (having changed nothing) when the general step must run.
    bool StartSimple(uint32_t i, TweenRecord& r, double position);
    bool FinishSimple(uint32_t i, const TweenLane& lane);
    // After a general step: puts the tween in the lane when it qualifies.
    void EnterLane(uint32_t i);
    void FillLane(uint32_t i, const TweenRecord& r, uint8_t kind, const Transform& transform);
    void Start(uint32_t i, bool callbacks);
    void Apply(uint32_t i, float eased, bool callbacks);
    void ApplyPath(uint32_t i, float eased, bool callbacks);
    void BuildPath(uint32_t i);
    void BuildShake(uint32_t i);
    bool CanTakeItems(Sequence seq);
    void ApplySequence(uint32_t i, double playhead, bool forward, bool callbacks);
    void RewindSequence(uint32_t i);
    void LayoutSequence(uint32_t i);
    void StepPathWaypoints(uint32_t i, float distance, bool callbacks);
    double FinalPosition(uint32_t i) const;
    void MergePending();
    template <class Pick>
    void Collect(Pick&& pick);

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
    int depth = 0;                 // inside Advance (slots are not released then)
    size_t stageFrees = 0;         // top-level tweens killed since the stage began
    // Sums of the stages' time steps: scaled, then real (TweenLane::REAL_TIME >> 2).
    double clocks[2] = {0, 0};
};

} // namespace engine
