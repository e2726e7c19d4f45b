// The lane: most tweens are a single move or scale with no per-step
// callback; those are stepped through the middle of their run from their
// lane entry alone, without the general machinery or the record.
//
// Contents
//   LaneModeOf, LaneTarget   the one predicate: whether a tween may run in the lane
//   StepLaneRun              the steady steps of a run of lane tweens (the hot loop)
//   StartInLane              a plain tween's first step, taken here
//   FinishInLane             a lane tween's last step, taken here
//   JoinLaneIfAllowed        after a general step, back into the lane
//   ReadLaneValue, WriteLaneValue, WriteLaneEntry   a lane mode's value and entry
//
// Flow: Advance (TweenStage.cpp) -> StartInLane on the first step, or PlayTo
// then JoinLaneIfAllowed; the steps after that -> StepLaneRun, which stops at
// a tween's last step -> FinishInLane, or -> PlayTo when the lane cannot
// finish it. Any writable lookup of a tween clears its lane entry.
// A tween in the lane shows on every frame the values the general step would
// give it (tests/engine/tween, PlainAndWatchedTwins).

#include "engine/tween/TweenInternal.h"

namespace engine {

namespace {

// Back curves read the overshoot, which the lane entry does not keep.
bool LaneEase(uint8_t ease)
{
    const Ease e = static_cast<Ease>(ease);
    return ease <= static_cast<uint8_t>(Ease::InOutBounce) && e != Ease::InBack && e != Ease::OutBack &&
           e != Ease::InOutBack;
}

// The handle check of Object::Resolve, for a scene object's transform.
Transform* LiveTransform(ObjectHandle h)
{
    if (h.index == 0 || h.index >= detail::objectSlotCount)
        return nullptr;
    const detail::ObjectSlot& slot = detail::objectSlots[h.index];
    if (slot.generation != h.generation || !slot.object)
        return nullptr;
    return &static_cast<SceneObject*>(slot.object)->GetTransform();
}

// Out of line: the steady step keeps its registers for the usual case.
[[gnu::noinline]] void WriteLaneValue(const TweenLane& a, Transform& t, float e)
{
    const Vec3 v{a.from.x + a.delta.x * e, a.from.y + a.delta.y * e, a.from.z + a.delta.z * e};
    switch (a.mode & TweenLane::KIND_MASK) {
    case TweenLane::POSITION: t.SetPosition(v); break;
    case TweenLane::LOCAL_POSITION: t.SetLocalPosition(v); break;
    default: t.SetLocalScale(v); break;
    }
}

// The start value of a lane mode, read from the transform already resolved
// (the rows' captures read the same values, and resolve the target again).
Vec3 ReadLaneValue(uint8_t mode, const Transform& t)
{
    switch (mode) {
    case TweenLane::POSITION: return t.Position();
    case TweenLane::LOCAL_POSITION: return t.LocalPosition();
    default: return t.LocalScale();
    }
}

void WriteLaneEntry(TweenLane& a, const TweenRecord& r, uint8_t mode, const Transform& transform)
{
    a.end = r.origin + static_cast<double>(r.duration);
    a.inverseDuration = 1.0f / r.duration;
    a.targetIndex = r.target.index;
    a.targetGeneration = r.target.generation;
    a.ease = r.ease;
    a.from = UnpackVec3(r.from);
    a.delta = {r.to.x - r.from.x, r.to.y - r.from.y, r.to.z - r.from.z};
    a.mode = static_cast<uint8_t>(mode | (r.Has(TweenRecord::REAL_TIME) ? TweenLane::REAL_TIME : 0));
    const void* hot = mode == TweenLane::SCALE ? transform.ScaleBytes() : transform.PositionBytes();
    a.hotOffset = static_cast<uint16_t>(reinterpret_cast<const char*>(hot) -
                                        reinterpret_cast<const char*>(detail::objectSlots[r.target.index].object));
}

} // namespace

uint8_t LaneModeOf(const TweenRecord& r)
{
    if ((r.flags & LANE_SETTINGS) != 0 || r.loops != 1 || !LaneEase(r.ease))
        return TweenLane::NONE;
    return KindRow(r.kind).laneMode;
}

Transform* LaneTarget(const TweenRecord& r)
{
    // Only the lane kinds have a scene object for their target.
    return LaneModeOf(r) != TweenLane::NONE ? LiveTransform(r.target) : nullptr;
}

// From active[k] on, steps each tween in the lane and keeps it in the list
// (compacted into `kept`); stops at the first one that needs another step
// (not in the lane, its last step, its target gone) and returns its place, or n.
size_t TweenSystem::StepLaneRun(size_t k, size_t n, size_t& keptOut)
{
    static_assert(TweenLane::REAL_TIME >> 2 == 1);
    // Held in locals, since the compiler cannot tell that the writes to the
    // transforms leave them alone. Nothing run here adds tweens or objects,
    // so the tables stay where they are.
    uint32_t* const list = active.data();
    const TweenLane* const laneOf = lanes.data();
    const detail::ObjectSlot* const slots = detail::objectSlots;
    const double clock[2] = {clocks[0], clocks[1]};
    constexpr size_t AHEAD = 16; // targets are asked for this many tweens early
    size_t kept = keptOut;
    for (; k < n; ++k) {
        const uint32_t i = list[k];
        if (k + AHEAD < n) {
            // The targets live apart on the heap: ask for the value written
            // (for a position, with the parent link on its cache line) of a
            // tween this far ahead. The handle slots and the lanes are read
            // in order and come in on their own.
            // (Stale for a tween out of the lane: a prefetch never faults.)
            // Integer arithmetic: the slot of a stale entry may hold no object.
            const TweenLane& far = laneOf[list[k + AHEAD]];
            const uintptr_t at = reinterpret_cast<uintptr_t>(slots[far.targetIndex].object) + far.hotOffset;
            __builtin_prefetch(reinterpret_cast<const void*>(at), 1);
        }
        const TweenLane& a = laneOf[i];
        if (a.mode == TweenLane::NONE)
            break;
        // The end is due once it is nearer than the general step's margin.
        const double remaining = a.end - clock[a.mode >> 2];
        if (remaining <= END_EPSILON)
            break;
        // Object::Resolve, with the handle taken apart: a destroyed object's
        // slot has moved on to another generation. (The slot table only
        // grows, and the index was in it when the tween joined the lane.)
        const detail::ObjectSlot& slot = slots[a.targetIndex];
        if (slot.generation != a.targetGeneration)
            break;
        const float progress = 1.0f - static_cast<float>(remaining) * a.inverseDuration;
        float e;
        // The usual curve without a dispatch; Back curves never come here.
        if (a.ease == static_cast<uint8_t>(Ease::OutQuad)) [[likely]]
            e = Easing::OutQuad(progress);
        else
            e = Easing::Evaluate(static_cast<Ease>(a.ease), progress);
        Transform& t = static_cast<SceneObject&>(*slot.object).GetTransform();
        const uint8_t kind = a.mode & TweenLane::KIND_MASK;
        if (kind != TweenLane::SCALE && (kind == TweenLane::LOCAL_POSITION || !t.Parent())) [[likely]]
            t.SetLocalPosition({a.from.x + a.delta.x * e, a.from.y + a.delta.y * e, a.from.z + a.delta.z * e});
        else
            WriteLaneValue(a, t, e); // a scale, or a position under a parent
        list[kept++] = i;
    }
    keptOut = kept;
    return k;
}

void TweenSystem::JoinLaneIfAllowed(uint32_t i)
{
    const TweenRecord& r = At(i);
    if (r.state != TweenState::Running || !r.Has(TweenRecord::STARTED))
        return;
    if (Transform* transform = LaneTarget(r))
        WriteLaneEntry(LaneAt(i), r, LaneModeOf(r), *transform);
}

// The first step of a tween that may run in the lane, short of its end: what
// PlayTo, StartTween and ApplyValue do for it, and the tween joins the lane.
// A speed-based tween learns its duration in StartTween, and a start
// callback runs there, so both take the general first step.
bool TweenSystem::StartInLane(uint32_t i, TweenRecord& r, double position)
{
    if (r.Has(TweenRecord::SPEED_BASED))
        return false;
    const double d = r.duration;
    if (d <= SHORTEST_LOOP || position >= d - END_EPSILON || position < 0.0)
        return false;
    if (r.Has(TweenRecord::EXTRA) && ExtraAt(i).onStart)
        return false;
    Transform* t = LaneTarget(r);
    if (!t)
        return false; // the general step plays it (or stops it, when its target is gone)
    r.Set(TweenRecord::STARTED, true);
    const uint8_t mode = LaneModeOf(r);
    r.from = Pack(ReadLaneValue(mode, *t));
    // `elapsed` is not read while a started top-level tween runs (the
    // clock and its origin tell), so it is left for its last step to set.
    TweenLane& lane = LaneAt(i);
    WriteLaneEntry(lane, r, mode, *t);
    WriteLaneValue(lane, *t, Easing::Evaluate(r.GetEase(), static_cast<float>(position / d)));
    return true;
}

// The last step of a tween in the lane, with no update or completion
// callback to run: the end value, then it is released or kept.
bool TweenSystem::FinishInLane(uint32_t i, const TweenLane& a)
{
    TweenRecord& r = At(i);
    if (r.Has(TweenRecord::EXTRA)) {
        const TweenExtra& x = ExtraAt(i);
        if (x.onUpdate || x.onComplete)
            return false;
    }
    Transform* t = LiveTransform({a.targetIndex, a.targetGeneration});
    if (!t)
        return false; // the general step stops it
    WriteLaneValue(a, *t, Easing::Evaluate(r.GetEase(), 1.0f));
    r.Set(TweenRecord::COMPLETED, true);
    if (r.Has(TweenRecord::AUTO_KILL)) {
        Free(i); // its handle reads dead, so nothing reads `elapsed`
    } else {
        LinksAt(i).elapsed = static_cast<double>(r.duration);
        r.state = TweenState::Done;
    }
    return true;
}

} // namespace engine
