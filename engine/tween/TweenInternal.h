#pragma once
// Internal to engine/tween: the records a tween is kept in, the lane entry of
// a plain tween, the table of kinds and the constants the steps share.
// Nothing outside engine/tween (and its tests) includes this header.
//
// Contents
//   TweenState, TweenRecord   the hot part of a tween, one cache line
//   TweenLinks                plain state read on first and last steps
//   TweenLane                 what a steady step of a plain tween reads
//   SequenceItem, TweenExtra  the cold part: callbacks, paths, timeline items
//   TweenSystem::Chunk        a block of slots, and the inline slot accessors
//   TweenSlot                 one slot's parts, handed to the table of kinds
//   TweenKindRow, KindRow     the table of kinds (rows in TweenKinds.cpp)
//   END_EPSILON, SHORTEST_LOOP, LANE_SETTINGS   shared constants
//   LaneModeOf, LaneTarget    whether a tween may run in the lane (TweenLane.cpp)
//   Pack, Unpack*, Lerp4, Length4, TransformOf  value helpers
//   BuildPath, ApplyPath      paths (TweenPath.cpp)

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/RoomBank.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

enum class TweenState : uint8_t {
    Free,    // in the free list
    Running, // alive and stepped (or driven by its sequence)
    Done,    // completed and kept alive
    Dead,    // killed; its slot is released at the end of the next tween stage
};

// The part of a tween read on every step, one cache line, so that stepping
// many tweens streams through as little memory as can be.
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

// The rest of a tween's plain state, read on the first and last steps, by
// loops and by the handles.
struct TweenLinks {
    ObjectHandle owner;      // stops the tween when destroyed; empty for none
    uint32_t generation = 1;
    uint32_t parent = 0;     // the sequence driving it, 0 for a top-level tween
    int32_t loopIndex = 0;
    float overshoot = DEFAULT_OVERSHOOT;
    float param = 0;         // jump power, path look-ahead, shake randomness
    double elapsed = 0;      // seconds played, loops included, as of the last general step
};

// What a steady step of a plain tween reads, kept apart from the record.
// `mode` NONE means the tween is stepped by the general machinery. Any
// request that may change a tween's settings or state (every non-const
// lookup, a kill) clears `mode`, and the general step fills it in again when
// the tween may still run in the lane (LaneTarget).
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

// One entry of a sequence's timeline.
struct SequenceItem {
    uint32_t index = 0; // record of the tween, callback or interval
    SequencePlace place = SequencePlace::Append;
    float insertTime = 0;
    float start = 0;    // where the layout put it, seconds from the sequence's start
};

// The cold part of a tween, read at start, on callbacks and by paths.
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

// The lists of released tweens' cold parts, handed to the tweens that need
// room next: a path made in play takes the storage an earlier path (or shake,
// or timeline) grew, whichever slot it lands in.
struct TweenRoom {
    static constexpr size_t KEPT = 256; // lists kept per size class
    RoomBank<Vec3> vec3{KEPT};
    RoomBank<float> floats{KEPT};
    RoomBank<SequenceItem> items{KEPT};

    // Made with the tween engine, at a world's start: room for the paths,
    // shakes and timelines that a scene's play keeps going at once.
    TweenRoom()
    {
        vec3.Fill(64, 16);
        floats.Fill(32, 16);
        items.Fill(128, 8);
    }

    // Takes a released slot's lists, then clears the rest of it.
    void Release(TweenExtra& x)
    {
        vec3.Give(x.points);
        vec3.Give(x.samples);
        floats.Give(x.lengths);
        items.Give(x.items);
        x.Reset();
    }
};

struct TweenSystem::Chunk {
    std::array<TweenRecord, CHUNK_SIZE> records;
    std::array<TweenLinks, CHUNK_SIZE> links;
    std::array<TweenExtra, CHUNK_SIZE> extras;
};

// One slot's parts, as the table of kinds sees them.
struct TweenSlot {
    TweenSystem& system;
    uint32_t index;
    TweenRecord& record;
    TweenLinks& links;
    TweenExtra& extra;

    // Places a sequence's items on its timeline again.
    void LayoutSequence() { system.LayoutSequence(index); }
    TweenRoom& Room() { return system.Room(); }
};

inline TweenRecord& TweenSystem::At(uint32_t i) { return chunks[i >> CHUNK_SHIFT]->records[i & (CHUNK_SIZE - 1)]; }
inline const TweenRecord& TweenSystem::At(uint32_t i) const
{
    return chunks[i >> CHUNK_SHIFT]->records[i & (CHUNK_SIZE - 1)];
}
inline TweenExtra& TweenSystem::ExtraAt(uint32_t i) { return chunks[i >> CHUNK_SHIFT]->extras[i & (CHUNK_SIZE - 1)]; }
inline TweenLinks& TweenSystem::LinksAt(uint32_t i) { return chunks[i >> CHUNK_SHIFT]->links[i & (CHUNK_SIZE - 1)]; }
inline const TweenLinks& TweenSystem::LinksAt(uint32_t i) const
{
    return chunks[i >> CHUNK_SHIFT]->links[i & (CHUNK_SIZE - 1)];
}
inline TweenLane& TweenSystem::LaneAt(uint32_t i) { return lanes[i]; }
inline TweenSlot TweenSystem::SlotAt(uint32_t i) { return {*this, i, At(i), LinksAt(i), ExtraAt(i)}; }

// --- the table of kinds: one row per TweenKind, in TweenKinds.cpp
struct TweenKindRow {
    // Reads the start value into `from` (and, where the end follows from
    // it, the end value into `to`); returns the distance a speed-based tween
    // divides by its speed.
    float (*capture)(TweenSlot& slot) = nullptr;
    // Writes the value at eased progress `eased` (0 start, 1 end; Back and
    // Elastic curves run past both).
    void (*apply)(TweenSlot& slot, float eased, bool callbacks) = nullptr;
    // A kind of the lane (TweenLane::POSITION...), or NONE.
    uint8_t laneMode = TweenLane::NONE;
    // Sequences, callbacks and pauses: a place on a timeline, no value.
    bool timelineOnly = false;
    // Colour kinds: given by the module that owns the component.
    TweenColorAccess color;
};
const TweenKindRow& KindRow(TweenKind kind);

// --- constants shared by the steps
// A step that lands a hair short of the end (float frame times adding up)
// still ends the tween in that frame.
inline constexpr double END_EPSILON = 1e-6;
// A loop shorter than this ends at once (and loop counts stay in range).
inline constexpr double SHORTEST_LOOP = 1e-6;
// Settings that keep a tween out of the lane: each needs the general step.
inline constexpr uint16_t LANE_SETTINGS =
    TweenRecord::SNAPPING | TweenRecord::HAS_UPDATE | TweenRecord::HAS_OWNER | TweenRecord::NESTED;

// --- the lane's predicate (TweenLane.cpp)
// The lane mode (without the clock bit) of a tween whose settings let it
// run in the lane, or NONE.
uint8_t LaneModeOf(const TweenRecord& r);
// The transform a tween writes in the lane, or null when it may not run
// there: its settings (LaneModeOf) or a target that is gone.
Transform* LaneTarget(const TweenRecord& r);

// --- the four floats a record keeps a value in
inline Vec4 Pack(Vec3 v) { return {v.x, v.y, v.z, 0.0f}; }
inline Vec4 Pack(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec4 Pack(Color c) { return {c.r, c.g, c.b, c.a}; }
inline Vec3 UnpackVec3(Vec4 v) { return {v.x, v.y, v.z}; }
inline Quat UnpackQuat(Vec4 v) { return {v.x, v.y, v.z, v.w}; }
inline Color UnpackColor(Vec4 v) { return {v.x, v.y, v.z, v.w}; }

inline Vec4 Lerp4(Vec4 a, Vec4 b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

inline float Length4(Vec4 a, Vec4 b)
{
    const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z, w = b.w - a.w;
    return std::sqrt(x * x + y * y + z * z + w * w);
}

// Transform tweens target a scene object; the creation calls guarantee it.
inline Transform* TransformOf(ObjectHandle h)
{
    auto* o = static_cast<SceneObject*>(Object::Resolve(h));
    return o ? &o->GetTransform() : nullptr;
}

// --- paths (TweenPath.cpp)
// Samples the path through its points (the start point first) and measures it.
void BuildPath(TweenSlot& slot);
// Moves (and turns) the object to eased progress `eased` along the path and
// reports the waypoints passed since the previous step.
void ApplyPath(TweenSlot& slot, float eased, bool callbacks);

} // namespace engine
