// The tween engine.
//
// [SECTION] pool and lifetime
// [SECTION] the frame's tween stage
// [SECTION] playing one record (Goto)
// [SECTION] start values and speed-based durations
// [SECTION] applying a value
// [SECTION] paths
// [SECTION] sequences
// [SECTION] kill and complete

#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace engine {

using namespace tween_detail;

namespace {

TweenSystem* activeSystem = nullptr;

// A step that lands a hair short of the end (float frame times adding up)
// still ends the tween in that frame.
constexpr double END_EPSILON = 1e-6;

Vec4 Lerp4(Vec4 a, Vec4 b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

float Length4(Vec4 a, Vec4 b)
{
    const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z, w = b.w - a.w;
    return std::sqrt(x * x + y * y + z * z + w * w);
}

Vec3 Snap(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

// Like Quat::Slerp, but without clamping t, so that Back and Elastic eases
// swing past the target orientation as they do for positions.
Quat SlerpUnclamped(Quat a, Quat b, float t)
{
    float d = Quat::Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        const Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

// Transform tweens target a scene object; the creation calls guarantee it.
Transform* TransformOf(ObjectHandle h)
{
    auto* o = static_cast<SceneObject*>(Object::Resolve(h));
    return o ? &o->GetTransform() : nullptr;
}

template <class C>
C* ComponentOf(ObjectHandle h)
{
    return static_cast<C*>(Object::Resolve(h));
}

bool IsTimelineOnly(TweenKind k) { return k == TweenKind::Sequence || k == TweenKind::Callback || k == TweenKind::Interval; }

} // namespace

void TweenExtra::Reset()
{
    onStart = nullptr;
    onUpdate = nullptr;
    onComplete = nullptr;
    onWaypoint = nullptr;
    getter = nullptr;
    setter = nullptr;
    aux = {};
    points.clear();
    samples.clear();
    lengths.clear();
    items.clear();
    lastPlayhead = 0;
    lastDistance = -1;
}

// ---------------------------------------------------------------- [SECTION] pool and lifetime

TweenSystem::TweenSystem(World& world) : world(world) { activeSystem = this; }

TweenSystem::~TweenSystem()
{
    if (activeSystem == this)
        activeSystem = nullptr;
}

TweenSystem* TweenSystem::Active() { return activeSystem; }

uint32_t TweenSystem::Allocate()
{
    uint32_t i;
    if (!freeList.empty()) {
        i = freeList.back();
        freeList.pop_back();
    } else {
        if (nextUnused >= Capacity()) {
            chunks.push_back(std::make_unique<Chunk>());
            lanes.resize(Capacity());
            // Room for every slot in the bookkeeping lists, so that no tween
            // stage ever has to grow them.
            const size_t cap = Capacity();
            active.reserve(cap);
            pending.reserve(cap);
            dying.reserve(cap);
            freeList.reserve(cap);
        }
        i = nextUnused++;
    }
    TweenLinks& l = LinksAt(i);
    const uint32_t generation = l.generation;
    l = TweenLinks{};
    l.generation = generation;
    At(i) = TweenRecord{};
    At(i).state = TweenState::Running;
    LaneAt(i).mode = TweenLane::NONE;
    return i;
}

void TweenSystem::Free(uint32_t i)
{
    TweenRecord& r = At(i);
    if (r.state == TweenState::Free || r.state == TweenState::Dead)
        return;
    r.state = TweenState::Dead;
    LaneAt(i).mode = TweenLane::NONE;
    // Old handles read as dead from here on.
    TweenLinks& l = LinksAt(i);
    if (++l.generation == 0)
        l.generation = 1;
    dying.push_back(i);
    if (!r.Has(TweenRecord::NESTED))
        ++stageFrees;
    if (r.kind == TweenKind::Sequence)
        for (const SequenceItem& item : ExtraAt(i).items)
            Free(item.index);
}

bool TweenSystem::TargetsAlive(uint32_t i) const
{
    const TweenRecord& r = At(i);
    if (r.target.index != 0 && !Object::IsAlive(r.target))
        return false;
    if (r.Has(TweenRecord::HAS_OWNER) && !Object::IsAlive(LinksAt(i).owner))
        return false;
    return true;
}

Tween TweenSystem::Create(TweenKind kind, ObjectHandle target, float duration)
{
    if (!(duration >= 0.0f)) {
        Log::Warning(fmt::format("Tween duration {} is not valid; the tween finishes at once", duration),
                     Object::Resolve(target));
        duration = 0.0f;
    }
    const uint32_t i = Allocate();
    TweenRecord& r = At(i);
    r.kind = kind;
    r.target = target;
    r.duration = duration;
    pending.push_back(i);
    return Tween(i, LinksAt(i).generation);
}

Sequence TweenSystem::CreateSequence()
{
    const Tween t = Create(TweenKind::Sequence, {}, 0.0f);
    At(t.index).Set(TweenRecord::EXTRA, true);
    return Sequence(t.index, t.generation);
}

const TweenRecord* TweenSystem::Find(Tween h) const
{
    if (h.index == 0 || h.index >= nextUnused)
        return nullptr;
    const TweenRecord& r = At(h.index);
    if (LinksAt(h.index).generation != h.generation || r.state == TweenState::Free || r.state == TweenState::Dead)
        return nullptr;
    return &r;
}

TweenRecord* TweenSystem::Find(Tween h)
{
    if (!std::as_const(*this).Find(h))
        return nullptr;
    // The caller may change the tween: its next step is a general one, which
    // puts it back in the lane if it still qualifies.
    LaneAt(h.index).mode = TweenLane::NONE;
    return &At(h.index);
}

double TweenSystem::ElapsedOf(Tween h) const
{
    const TweenRecord* r = Find(h);
    if (!r)
        return 0.0;
    if (r->Has(TweenRecord::NESTED) || r->state != TweenState::Running || !r->Has(TweenRecord::STARTED))
        return LinksAt(h.index).elapsed;
    return (r->Has(TweenRecord::REAL_TIME) ? clocks[1] : clocks[0]) - r->origin;
}

void TweenSystem::SetRealTime(Tween h, bool realTime)
{
    TweenRecord* r = Find(h);
    if (!r || r->Has(TweenRecord::REAL_TIME) == realTime)
        return;
    if (r->Has(TweenRecord::STARTED))
        r->origin += realTime ? clocks[1] - clocks[0] : clocks[0] - clocks[1];
    r->Set(TweenRecord::REAL_TIME, realTime);
}

int TweenSystem::ActiveCount() const
{
    int n = 0;
    for (const std::vector<uint32_t>* list : {&active, &pending})
        for (uint32_t i : *list) {
            const TweenRecord& r = At(i);
            if (!r.Has(TweenRecord::NESTED) && (r.state == TweenState::Running || r.state == TweenState::Done))
                ++n;
        }
    return n;
}

// ---------------------------------------------------------------- [SECTION] the frame's tween stage

void TweenSystem::OnAdvance(World& w) { Advance(w.time.deltaTime, w.time.unscaledDeltaTime); }

void TweenSystem::MergePending()
{
    for (uint32_t i : pending) {
        const TweenRecord& r = At(i);
        if (r.state == TweenState::Running && !r.Has(TweenRecord::NESTED))
            active.push_back(i);
    }
    pending.clear();
}

namespace {
// A plain tween: one that the lane can step (once it has started).
constexpr uint16_t LANE_SPECIAL = TweenRecord::SNAPPING | TweenRecord::HAS_UPDATE | TweenRecord::HAS_OWNER |
                                  TweenRecord::NESTED;

uint8_t LaneKind(TweenKind kind)
{
    switch (kind) {
    case TweenKind::Position: return TweenLane::POSITION;
    case TweenKind::LocalPosition: return TweenLane::LOCAL_POSITION;
    case TweenKind::Scale: return TweenLane::SCALE;
    default: return TweenLane::NONE;
    }
}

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
[[gnu::noinline]] void WriteLane(const TweenLane& a, Transform& t, float e)
{
    const Vec3 v{a.from.x + a.delta.x * e, a.from.y + a.delta.y * e, a.from.z + a.delta.z * e};
    switch (a.mode & TweenLane::KIND_MASK) {
    case TweenLane::POSITION: t.SetPosition(v); break;
    case TweenLane::LOCAL_POSITION: t.SetLocalPosition(v); break;
    default: t.SetLocalScale(v); break;
    }
}
} // namespace

// Most tweens are a single move or scale with no per-step callback; those
// are stepped through the middle of their run from their lane entry alone,
// without the general machinery or the record. From active[k] on, steps
// each tween in the lane and keeps it in the list (compacted into `kept`);
// stops at the first one that needs another step (not in the lane, its last
// step, its target gone) and returns its place, or n.
size_t TweenSystem::StepLanes(size_t k, size_t n, size_t& keptOut)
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
            WriteLane(a, t, e); // a scale, or a position under a parent
        list[kept++] = i;
    }
    keptOut = kept;
    return k;
}

void TweenSystem::EnterLane(uint32_t i)
{
    const TweenRecord& r = At(i);
    if (r.state != TweenState::Running || (r.flags & (LANE_SPECIAL | TweenRecord::STARTED)) != TweenRecord::STARTED ||
        r.loops != 1 || !LaneEase(r.ease))
        return;
    // Only transform tweens have a scene object for their target.
    const uint8_t kind = LaneKind(r.kind);
    if (kind == TweenLane::NONE)
        return;
    if (Transform* transform = LiveTransform(r.target))
        FillLane(i, r, kind, *transform);
}

void TweenSystem::FillLane(uint32_t i, const TweenRecord& r, uint8_t kind, const Transform& transform)
{
    TweenLane& a = LaneAt(i);
    a.end = r.origin + static_cast<double>(r.duration);
    a.inverseDuration = 1.0f / r.duration;
    a.targetIndex = r.target.index;
    a.targetGeneration = r.target.generation;
    a.ease = r.ease;
    a.from = UnpackVec3(r.from);
    a.delta = {r.to.x - r.from.x, r.to.y - r.from.y, r.to.z - r.from.z};
    a.mode = static_cast<uint8_t>(kind | (r.Has(TweenRecord::REAL_TIME) ? TweenLane::REAL_TIME : 0));
    const void* hot = kind == TweenLane::SCALE ? transform.ScaleBytes() : transform.PositionBytes();
    a.hotOffset = static_cast<uint16_t>(reinterpret_cast<const char*>(hot) -
                                        reinterpret_cast<const char*>(detail::objectSlots[r.target.index].object));
}

// The first step of a plain tween with no start callback, short of its end:
// what Goto, Start and Apply do for it, and the tween joins the lane.
bool TweenSystem::StartSimple(uint32_t i, TweenRecord& r, double position)
{
    constexpr double SHORTEST_LOOP = 1e-6; // as in Goto
    const uint8_t kind = LaneKind(r.kind);
    if ((r.flags & (LANE_SPECIAL | TweenRecord::SPEED_BASED)) != 0 || r.loops != 1 || !LaneEase(r.ease) ||
        kind == TweenLane::NONE)
        return false;
    const double d = r.duration;
    if (d <= SHORTEST_LOOP || position >= d - END_EPSILON || position < 0.0)
        return false;
    if (r.Has(TweenRecord::EXTRA) && ExtraAt(i).onStart)
        return false;
    Transform* t = LiveTransform(r.target);
    if (!t)
        return false; // the general step stops it
    r.Set(TweenRecord::STARTED, true);
    switch (r.kind) {
    case TweenKind::Position: r.from = Pack(t->Position()); break;
    case TweenKind::LocalPosition: r.from = Pack(t->LocalPosition()); break;
    default: r.from = Pack(t->LocalScale()); break;
    }
    // `elapsed` is not read while a started top-level tween runs (the
    // clock and its origin tell), so it is left for its last step to set.
    FillLane(i, r, kind, *t); // it qualifies: checked above
    WriteLane(LaneAt(i), *t, Easing::Evaluate(r.GetEase(), static_cast<float>(position / d)));
    return true;
}

// The last step of a tween in the lane, with no update or completion
// callback to run: the end value, then it is released or kept.
bool TweenSystem::FinishSimple(uint32_t i, const TweenLane& a)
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
    WriteLane(a, *t, Easing::Evaluate(r.GetEase(), 1.0f));
    r.Set(TweenRecord::COMPLETED, true);
    if (r.Has(TweenRecord::AUTO_KILL)) {
        Free(i); // its handle reads dead, so nothing reads `elapsed`
    } else {
        LinksAt(i).elapsed = static_cast<double>(r.duration);
        r.state = TweenState::Done;
    }
    return true;
}

void TweenSystem::Advance(float scaledDelta, float realDelta)
{
    clocks[0] += scaledDelta;
    clocks[1] += realDelta;
    MergePending();
    ++depth;
    stageFrees = 0;
    size_t selfFrees = 0;
    size_t kept = 0;
    // Tweens made by callbacks during this stage wait in `pending` for the
    // next one. The list is compacted on the way.
    const size_t n = active.size();
    for (size_t k = 0; k < n; ++k) {
        if (LaneAt(active[k]).mode != TweenLane::NONE) {
            k = StepLanes(k, n, kept);
            if (k == n)
                break;
        }
        const uint32_t i = active[k];
        TweenLane& lane = LaneAt(i);
        if (lane.mode != TweenLane::NONE) {
            const bool finished = FinishSimple(i, lane);
            lane.mode = TweenLane::NONE;
            if (finished) {
                if (At(i).state == TweenState::Done)
                    active[kept++] = i;
                else
                    ++selfFrees;
                continue;
            }
        }
        TweenRecord& r = At(i);
        if (r.Has(TweenRecord::NESTED))
            continue;
        if (r.state == TweenState::Done) {
            // A kept-alive tween whose target went away has nothing left to answer for.
            if (TargetsAlive(i)) {
                active[kept++] = i;
            } else {
                Free(i);
                ++selfFrees;
            }
            continue;
        }
        if (r.state != TweenState::Running)
            continue;
        const bool real = r.Has(TweenRecord::REAL_TIME);
        const double clock = real ? clocks[1] : clocks[0];
        if (!r.Has(TweenRecord::STARTED)) {
            r.origin = clock - (real ? realDelta : scaledDelta);
            if (StartSimple(i, r, clock - r.origin)) {
                active[kept++] = i;
                continue;
            }
        }
        Goto(i, clock - r.origin, true, false);
        if (r.state == TweenState::Running || r.state == TweenState::Done) {
            active[kept++] = i;
            EnterLane(i);
        } else {
            ++selfFrees;
        }
    }
    active.resize(kept);
    --depth;

    // A callback killed a tween other than its own: it may sit in the kept
    // part of the list, and its slot must not be released while listed.
    if (stageFrees != selfFrees) {
        kept = 0;
        for (uint32_t i : active) {
            const TweenRecord& r = At(i);
            if (!r.Has(TweenRecord::NESTED) && (r.state == TweenState::Running || r.state == TweenState::Done))
                active[kept++] = i;
        }
        active.resize(kept);
    }
    MergePending();

    if (depth == 0) {
        // No list refers to these slots any more, and no callback of theirs
        // is running. Pushed in reverse, so that tweens made next take the
        // slots in the order they were given up and a stage walks its
        // records through memory in one direction.
        for (size_t k = dying.size(); k-- > 0;) {
            const uint32_t i = dying[k];
            if (At(i).Has(TweenRecord::EXTRA))
                ExtraAt(i).Reset();
            At(i).state = TweenState::Free;
            freeList.push_back(i);
        }
        dying.clear();
    }
}

// ---------------------------------------------------------------- [SECTION] playing one record (Goto)

double TweenSystem::FinalPosition(uint32_t i) const
{
    const TweenRecord& r = At(i);
    const double d = r.duration;
    if (r.loops >= 0 || r.Has(TweenRecord::NESTED))
        return d * std::max(r.loops, 1);
    // Endless: the end of the forward leg now playing (or the next one).
    const int leg = LinksAt(i).loopIndex;
    const bool forward = !r.Yoyo() || leg % 2 == 0;
    return d * (forward ? leg + 1 : leg + 2);
}

void TweenSystem::Goto(uint32_t i, double position, bool callbacks, bool forceEnd)
{
    TweenRecord& r = At(i);
    TweenLinks& l = LinksAt(i);
    TweenExtra& x = ExtraAt(i);
    const bool nested = r.Has(TweenRecord::NESTED);
    if (!TargetsAlive(i)) {
        // Stops without calling anything; inside a sequence it is only skipped.
        if (!nested)
            Free(i);
        return;
    }
    if (!r.Has(TweenRecord::STARTED)) {
        Start(i, callbacks);
        if (r.state != TweenState::Running)
            return;
    }

    bool prePlayed = false;
    if (r.kind == TweenKind::Sequence && l.loopIndex == 0 && !r.Has(TweenRecord::COMPLETED)) {
        prePlayed = true;
        // Speed-based items learn their duration when they start, and the
        // timeline after them grows: play the first leg until it settles.
        const double goal = forceEnd ? std::numeric_limits<double>::infinity() : position;
        double d = r.duration;
        for (;;) {
            ApplySequence(i, std::min(goal, d), true, callbacks);
            if (r.state != TweenState::Running)
                return;
            if (!(r.duration > d))
                break;
            d = r.duration;
        }
    }

    if (forceEnd)
        position = FinalPosition(i);
    const double d = r.duration;
    const int loops = (nested && r.loops < 0) ? 1 : r.loops;
    // A loop shorter than this ends at once (and loop counts stay in range).
    constexpr double SHORTEST_LOOP = 1e-6;
    bool done = forceEnd || d <= SHORTEST_LOOP || (loops >= 0 && position >= d * loops - END_EPSILON);
    int loopIndex;
    double local;
    if (done) {
        if (loops >= 0 && !forceEnd)
            position = d * loops;
        loopIndex = d > SHORTEST_LOOP ? std::max(0, static_cast<int>(std::llround(position / d)) - 1)
                                      : std::max(loops, 1) - 1;
        local = d;
    } else {
        loopIndex = static_cast<int>(std::floor(position / d));
        local = position - loopIndex * d;
    }
    l.elapsed = position;
    const bool forward = !r.Yoyo() || loopIndex % 2 == 0;

    if (r.kind == TweenKind::Sequence) {
        if (loopIndex != l.loopIndex) {
            // Close the leg that was playing, then begin the new one.
            const bool wasForward = !r.Yoyo() || l.loopIndex % 2 == 0;
            ApplySequence(i, wasForward ? d : 0.0, wasForward, callbacks);
            if (r.state != TweenState::Running)
                return;
            if (!r.Yoyo()) {
                RewindSequence(i);
            } else if (forward) {
                for (const SequenceItem& item : x.items)
                    At(item.index).Set(TweenRecord::COMPLETED, false);
            }
            l.loopIndex = loopIndex;
            prePlayed = false;
        }
        // Where the first leg was just played to, each item has had its step.
        const double playhead = forward ? local : d - local;
        if (!prePlayed || playhead != x.lastPlayhead)
            ApplySequence(i, playhead, forward, callbacks);
    } else {
        if (loopIndex != l.loopIndex && r.kind == TweenKind::Path) {
            // Finish the leg that was playing, so that the waypoint at its
            // end is reached even when no step lands exactly on it.
            const bool wasForward = !r.Yoyo() || l.loopIndex % 2 == 0;
            ApplyPath(i, wasForward ? 1.0f : 0.0f, callbacks);
            if (r.state != TweenState::Running)
                return;
            if (!r.Yoyo())
                x.lastDistance = -1; // starting over: its waypoints are reached again
        }
        l.loopIndex = loopIndex;
        float t = d > SHORTEST_LOOP ? static_cast<float>(local / d) : 1.0f;
        if (!forward)
            t = 1.0f - t;
        Apply(i, Easing::Evaluate(r.GetEase(), t, l.overshoot), callbacks);
    }
    if (r.state != TweenState::Running)
        return;

    if (callbacks && r.Has(TweenRecord::EXTRA) && x.onUpdate) {
        x.onUpdate();
        if (r.state != TweenState::Running)
            return;
    }
    if (!done || r.Has(TweenRecord::COMPLETED))
        return;
    r.Set(TweenRecord::COMPLETED, true);
    if (callbacks && r.Has(TweenRecord::EXTRA) && x.onComplete) {
        x.onComplete();
        if (r.state != TweenState::Running)
            return; // killed by its own completion
    }
    if (!nested) {
        if (r.Has(TweenRecord::AUTO_KILL))
            Free(i);
        else
            r.state = TweenState::Done;
    }
}

// ---------------------------------------------------------------- [SECTION] start values and speed-based durations

void TweenSystem::Start(uint32_t i, bool callbacks)
{
    TweenRecord& r = At(i);
    TweenExtra& x = ExtraAt(i);
    r.Set(TweenRecord::STARTED, true);
    float measure = 0.0f; // what a speed-based tween divides by its speed
    switch (r.kind) {
    case TweenKind::Position:
    case TweenKind::Jump:
        r.from = Pack(TransformOf(r.target)->Position());
        measure = Vec3::Distance(UnpackVec3(r.from), UnpackVec3(r.to));
        break;
    case TweenKind::LocalPosition:
        r.from = Pack(TransformOf(r.target)->LocalPosition());
        measure = Vec3::Distance(UnpackVec3(r.from), UnpackVec3(r.to));
        break;
    case TweenKind::Path: {
        x.points.insert(x.points.begin(), TransformOf(r.target)->Position());
        BuildPath(i);
        measure = x.lengths.empty() ? 0.0f : x.lengths.back();
        break;
    }
    case TweenKind::Scale:
        r.from = Pack(TransformOf(r.target)->LocalScale());
        measure = Vec3::Distance(UnpackVec3(r.from), UnpackVec3(r.to));
        break;
    case TweenKind::Rotate: {
        Transform& t = *TransformOf(r.target);
        const bool local = r.Has(TweenRecord::LOCAL);
        if (r.Has(TweenRecord::FULL_TURN)) {
            r.from = Pack(local ? t.LocalEulerAngles() : t.EulerAngles());
            r.to = Pack(x.aux);
            measure = Vec3::Distance(UnpackVec3(r.from), x.aux);
        } else {
            r.from = Pack(local ? t.LocalRotation() : t.Rotation());
            r.to = Pack(Quat::Euler(x.aux));
            measure = Quat::Angle(UnpackQuat(r.from), UnpackQuat(r.to));
        }
        break;
    }
    case TweenKind::LookAt: {
        Transform& t = *TransformOf(r.target);
        const Quat start = t.Rotation();
        const Vec3 direction = UnpackVec3(r.to) - t.Position();
        r.from = Pack(start);
        r.to = Pack(direction.SqrLength() > Mathf::EPSILON ? Quat::LookRotation(direction, x.aux) : start);
        measure = Quat::Angle(start, UnpackQuat(r.to));
        break;
    }
    case TweenKind::ShakeRotation:
        r.from = Pack(TransformOf(r.target)->LocalRotation());
        BuildShake(i);
        break;
    case TweenKind::ImageColor:
        r.from = Pack(ComponentOf<Image>(r.target)->color);
        measure = Length4(r.from, r.to);
        break;
    case TweenKind::SpriteColor:
        r.from = Pack(ComponentOf<SpriteRenderer>(r.target)->color);
        measure = Length4(r.from, r.to);
        break;
    case TweenKind::TextColor:
        r.from = Pack(ComponentOf<TextLabel>(r.target)->color);
        measure = Length4(r.from, r.to);
        break;
    case TweenKind::Value:
        r.from = x.getter ? x.getter() : r.to;
        measure = Length4(r.from, r.to);
        break;
    case TweenKind::Sequence:
        LayoutSequence(i);
        break;
    case TweenKind::Callback:
    case TweenKind::Interval:
        break;
    }

    if (r.Has(TweenRecord::SPEED_BASED) && !IsTimelineOnly(r.kind)) {
        const float speed = r.duration;
        if (speed > 0.0f) {
            r.duration = measure / speed;
        } else {
            Log::Warning(fmt::format("Speed-based tween with speed {}; it finishes at once", speed),
                         Object::Resolve(r.target));
            r.duration = 0.0f;
        }
        // Its place on a sequence's timeline is known now.
        if (r.Has(TweenRecord::NESTED))
            LayoutSequence(LinksAt(i).parent);
    }

    if (callbacks && r.Has(TweenRecord::EXTRA) && x.onStart)
        x.onStart();
}

void TweenSystem::BuildShake(uint32_t i)
{
    TweenRecord& r = At(i);
    TweenExtra& x = ExtraAt(i);
    const int swings = std::max(2, static_cast<int>(std::lround(r.count * r.duration)));
    const float randomness = Mathf::Clamp(LinksAt(i).param, 0.0f, 180.0f);
    x.points.assign(static_cast<size_t>(swings) + 1, Vec3{});
    Vec3 direction{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
    direction = direction.SqrLength() > Mathf::EPSILON ? direction.Normalized() : Vec3::Right();
    // Keyframe 0 and the last one are the rest orientation; between them each
    // swing heads back the other way, strayed by up to `randomness` degrees.
    for (int k = 1; k < swings; ++k) {
        const float fade = r.Has(TweenRecord::FADE_OUT) ? 1.0f - static_cast<float>(k - 1) / swings : 1.0f;
        x.points[static_cast<size_t>(k)] = Vec3::Scale(direction, x.aux) * fade;
        Vec3 axis = Vec3::Cross(direction, {Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f),
                                            Random::Range(-1.0f, 1.0f)});
        if (axis.SqrLength() < Mathf::EPSILON)
            axis = Vec3::Cross(direction, std::fabs(direction.x) < 0.9f ? Vec3::Right() : Vec3::Up());
        const float stray = randomness > 0.0f ? Random::Range(-randomness, randomness) : 0.0f;
        direction = (Quat::AngleAxis(stray, axis.Normalized()) * -direction).Normalized();
    }
}

// ---------------------------------------------------------------- [SECTION] applying a value

void TweenSystem::Apply(uint32_t i, float e, bool callbacks)
{
    TweenRecord& r = At(i);
    switch (r.kind) {
    case TweenKind::Position: {
        Vec3 v = UnpackVec3(Lerp4(r.from, r.to, e));
        TransformOf(r.target)->SetPosition(r.Has(TweenRecord::SNAPPING) ? Snap(v) : v);
        break;
    }
    case TweenKind::LocalPosition: {
        Vec3 v = UnpackVec3(Lerp4(r.from, r.to, e));
        TransformOf(r.target)->SetLocalPosition(r.Has(TweenRecord::SNAPPING) ? Snap(v) : v);
        break;
    }
    case TweenKind::Jump: {
        Vec3 v = UnpackVec3(Lerp4(r.from, r.to, e));
        // Each hop is a parabola over its share of the eased progress.
        const float hops = static_cast<float>(std::max<int>(r.count, 1));
        const float k = Mathf::Clamp01(e) * hops;
        const float u = k - std::floor(k);
        v.y += LinksAt(i).param * 4.0f * u * (1.0f - u);
        TransformOf(r.target)->SetPosition(r.Has(TweenRecord::SNAPPING) ? Snap(v) : v);
        break;
    }
    case TweenKind::Path:
        ApplyPath(i, e, callbacks);
        break;
    case TweenKind::Scale:
        TransformOf(r.target)->SetLocalScale(UnpackVec3(Lerp4(r.from, r.to, e)));
        break;
    case TweenKind::Rotate: {
        const Quat q = r.Has(TweenRecord::FULL_TURN) ? Quat::Euler(UnpackVec3(Lerp4(r.from, r.to, e)))
                                                     : SlerpUnclamped(UnpackQuat(r.from), UnpackQuat(r.to), e);
        Transform& t = *TransformOf(r.target);
        if (r.Has(TweenRecord::LOCAL))
            t.SetLocalRotation(q);
        else
            t.SetRotation(q);
        break;
    }
    case TweenKind::LookAt:
        TransformOf(r.target)->SetRotation(SlerpUnclamped(UnpackQuat(r.from), UnpackQuat(r.to), e));
        break;
    case TweenKind::ShakeRotation: {
        const std::vector<Vec3>& keys = ExtraAt(i).points;
        const float s = Mathf::Clamp01(e) * static_cast<float>(keys.size() - 1);
        const size_t k = std::min(static_cast<size_t>(s), keys.size() - 2);
        const Vec3 offset = Vec3::LerpUnclamped(keys[k], keys[k + 1], s - static_cast<float>(k));
        TransformOf(r.target)->SetLocalRotation(UnpackQuat(r.from) * Quat::Euler(offset));
        break;
    }
    case TweenKind::ImageColor:
        ComponentOf<Image>(r.target)->color = UnpackColor(Lerp4(r.from, r.to, e));
        break;
    case TweenKind::SpriteColor:
        ComponentOf<SpriteRenderer>(r.target)->color = UnpackColor(Lerp4(r.from, r.to, e));
        break;
    case TweenKind::TextColor:
        ComponentOf<TextLabel>(r.target)->color = UnpackColor(Lerp4(r.from, r.to, e));
        break;
    case TweenKind::Value: {
        TweenExtra& x = ExtraAt(i);
        if (x.setter)
            x.setter(Lerp4(r.from, r.to, e));
        break;
    }
    case TweenKind::Sequence:
    case TweenKind::Callback:
    case TweenKind::Interval:
        break;
    }
}

// ---------------------------------------------------------------- [SECTION] paths

void TweenSystem::BuildPath(uint32_t i)
{
    TweenRecord& r = At(i);
    TweenExtra& x = ExtraAt(i);
    const std::vector<Vec3>& p = x.points;
    const size_t n = p.size();
    const bool curved = r.Has(TweenRecord::CATMULL_ROM);
    const int perSegment = curved ? std::max<int>(r.count, 1) : 1;
    x.samples.clear();
    x.lengths.clear();
    for (size_t s = 0; s + 1 < n; ++s) {
        const Vec3 p0 = p[s > 0 ? s - 1 : 0], p1 = p[s], p2 = p[s + 1], p3 = p[std::min(s + 2, n - 1)];
        for (int k = 0; k < perSegment; ++k) {
            const float u = static_cast<float>(k) / static_cast<float>(perSegment);
            if (!curved) {
                x.samples.push_back(p1);
                continue;
            }
            const float u2 = u * u, u3 = u2 * u;
            x.samples.push_back((p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
                                 (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * u3) *
                                0.5f);
        }
    }
    x.samples.push_back(p.back());
    float total = 0.0f;
    for (size_t s = 0; s < x.samples.size(); ++s) {
        if (s > 0)
            total += Vec3::Distance(x.samples[s - 1], x.samples[s]);
        x.lengths.push_back(total);
    }
    x.lastDistance = -1;
}

namespace {
Vec3 PointAt(const TweenExtra& x, float distance)
{
    const auto it = std::upper_bound(x.lengths.begin(), x.lengths.end(), distance);
    if (it == x.lengths.end())
        return x.samples.back();
    if (it == x.lengths.begin())
        return x.samples.front();
    const size_t k = static_cast<size_t>(it - x.lengths.begin());
    const float span = x.lengths[k] - x.lengths[k - 1];
    return Vec3::LerpUnclamped(x.samples[k - 1], x.samples[k], (distance - x.lengths[k - 1]) / span);
}
} // namespace

void TweenSystem::ApplyPath(uint32_t i, float e, bool callbacks)
{
    TweenRecord& r = At(i);
    TweenExtra& x = ExtraAt(i);
    const float total = x.lengths.back();
    const float distance = Mathf::Clamp01(e) * total;
    Transform& t = *TransformOf(r.target);
    const Vec3 position = PointAt(x, distance);
    t.SetPosition(position);
    if (r.Has(TweenRecord::ORIENT)) {
        // Always faces the way the path runs, also on a yoyo's way back
        // (as a cart that rolls back along its rails).
        Vec3 ahead = PointAt(x, std::min(Mathf::Clamp01(e) + LinksAt(i).param, 1.0f) * total) - position;
        if (ahead.SqrLength() < Mathf::EPSILON && x.samples.size() >= 2)
            ahead = x.samples.back() - x.samples[x.samples.size() - 2];
        if (r.Has(TweenRecord::TOP_DOWN))
            ahead.y = 0.0f;
        if (ahead.SqrLength() > Mathf::EPSILON)
            t.SetRotation(Quat::LookRotation(ahead, Vec3::Up()));
    }
    StepPathWaypoints(i, distance, callbacks);
}

void TweenSystem::StepPathWaypoints(uint32_t i, float distance, bool callbacks)
{
    TweenRecord& r = At(i);
    TweenExtra& x = ExtraAt(i);
    const float previous = x.lastDistance;
    x.lastDistance = distance;
    if (!callbacks || !x.onWaypoint)
        return;
    const size_t stride = r.Has(TweenRecord::CATMULL_ROM) ? static_cast<size_t>(std::max<int>(r.count, 1)) : 1;
    const int waypoints = static_cast<int>(x.points.size());
    auto at = [&](int w) { return x.lengths[static_cast<size_t>(w) * stride]; };
    if (distance >= previous) {
        for (int w = 0; w < waypoints; ++w) {
            if (at(w) > previous && at(w) <= distance) {
                x.onWaypoint(w);
                if (r.state != TweenState::Running)
                    return;
            }
        }
    } else {
        for (int w = waypoints - 1; w >= 0; --w) {
            if (at(w) < previous && at(w) >= distance) {
                x.onWaypoint(w);
                if (r.state != TweenState::Running)
                    return;
            }
        }
    }
}

// ---------------------------------------------------------------- [SECTION] sequences

namespace {
// Seconds an item covers on its sequence's timeline.
double Span(const TweenRecord& c)
{
    if (c.Has(TweenRecord::SPEED_BASED) && !c.Has(TweenRecord::STARTED) && !IsTimelineOnly(c.kind))
        return 0.0; // not known before it starts
    return static_cast<double>(c.duration) * std::max(c.loops, 1);
}
} // namespace

void TweenSystem::LayoutSequence(uint32_t i)
{
    TweenExtra& x = ExtraAt(i);
    double end = 0.0, lastStart = 0.0;
    for (SequenceItem& item : x.items) {
        switch (item.place) {
        case SequenceItem::Place::Append: item.start = static_cast<float>(end); break;
        case SequenceItem::Place::Join: item.start = static_cast<float>(lastStart); break;
        case SequenceItem::Place::Insert: item.start = item.insertTime; break;
        }
        lastStart = item.start;
        end = std::max(end, item.start + Span(At(item.index)));
    }
    At(i).duration = static_cast<float>(end);
}

void TweenSystem::ApplySequence(uint32_t i, double playhead, bool forward, bool callbacks)
{
    TweenExtra& x = ExtraAt(i);
    const double previous = x.lastPlayhead;
    x.lastPlayhead = playhead;
    // Items are not added once a sequence has started, so `items` stays put;
    // only their start times move as speed-based items learn their durations.
    for (size_t k = 0; k < x.items.size(); ++k) {
        const SequenceItem& item = x.items[k];
        const uint32_t c = item.index;
        TweenRecord& child = At(c);
        if (child.state != TweenState::Running)
            continue;
        if (forward) {
            if (item.start > playhead + END_EPSILON || child.Has(TweenRecord::COMPLETED))
                continue;
        } else {
            // Playing backwards only moves what the playhead passes over; a
            // callback never runs backwards.
            if (child.kind == TweenKind::Callback || !child.Has(TweenRecord::STARTED))
                continue;
            if (item.start > previous + END_EPSILON || item.start + Span(child) < playhead - END_EPSILON)
                continue;
        }
        const double local = std::clamp(playhead - item.start, 0.0, std::max(Span(child), 0.0));
        Goto(c, local, callbacks, false);
        if (At(i).state != TweenState::Running)
            return;
    }
}

void TweenSystem::RewindSequence(uint32_t i)
{
    TweenExtra& x = ExtraAt(i);
    // Backwards, so that where several items act on one value the earliest
    // one's start value is what remains.
    for (size_t k = x.items.size(); k-- > 0;) {
        const uint32_t c = x.items[k].index;
        TweenRecord& child = At(c);
        if (child.state != TweenState::Running)
            continue;
        if (child.Has(TweenRecord::STARTED) && Span(child) > 0.0 && child.kind != TweenKind::Interval) {
            if (child.kind == TweenKind::Sequence)
                RewindSequence(c);
            else if (TargetsAlive(c))
                Apply(c, Easing::Evaluate(child.GetEase(), 0.0f, LinksAt(c).overshoot), false);
        }
        child.Set(TweenRecord::COMPLETED, false);
        LinksAt(c).loopIndex = 0;
        LinksAt(c).elapsed = 0;
        if (child.Has(TweenRecord::EXTRA))
            ExtraAt(c).lastDistance = -1;
    }
    x.lastPlayhead = 0;
}

bool TweenSystem::CanTakeItems(Sequence seq)
{
    TweenRecord* s = Find(seq);
    if (!s || s->kind != TweenKind::Sequence)
        return false;
    if (s->Has(TweenRecord::STARTED)) {
        Log::Warning("A sequence takes no new items once it has started");
        return false;
    }
    return true;
}

void TweenSystem::AddToSequence(Sequence seq, Tween tween, SequenceItem::Place place, float time)
{
    if (!CanTakeItems(seq))
        return;
    TweenRecord* c = Find(tween);
    if (!c) {
        Log::Warning("A tween that is no longer alive cannot join a sequence");
        return;
    }
    if (c->Has(TweenRecord::NESTED) || c->Has(TweenRecord::STARTED) || tween.index == seq.index) {
        Log::Warning("A tween can join one sequence, and only before it has started",
                     Object::Resolve(c->target));
        return;
    }
    // A sequence may not end up inside itself.
    for (uint32_t p = LinksAt(seq.index).parent; p != 0; p = LinksAt(p).parent)
        if (p == tween.index) {
            Log::Warning("A sequence cannot be put inside itself");
            return;
        }
    c->Set(TweenRecord::NESTED, true);
    LinksAt(tween.index).parent = seq.index;
    ExtraAt(seq.index).items.push_back({tween.index, place, std::max(time, 0.0f), 0.0f});
    LayoutSequence(seq.index);
}

void TweenSystem::AddTimelineItem(Sequence seq, std::function<void()> fn, float seconds, SequenceItem::Place place,
                                  float time)
{
    // Checked first: an item left outside a sequence would play on its own.
    if (!CanTakeItems(seq))
        return;
    const Tween item = Create(fn ? TweenKind::Callback : TweenKind::Interval, {}, fn ? 0.0f : seconds);
    if (fn)
        Extra(item).onComplete = std::move(fn);
    AddToSequence(seq, item, place, time);
}

// ---------------------------------------------------------------- [SECTION] kill and complete

void TweenSystem::KillTween(Tween h, bool complete)
{
    TweenRecord* r = Find(h);
    if (!r)
        return;
    if (r->Has(TweenRecord::NESTED)) {
        Log::Warning("A tween inside a sequence is stopped with its sequence", Object::Resolve(r->target));
        return;
    }
    if (complete)
        CompleteTween(h, true);
    if (Find(h))
        Free(h.index);
}

void TweenSystem::CompleteTween(Tween h, bool withCallbacks)
{
    TweenRecord* r = Find(h);
    if (!r || r->state != TweenState::Running)
        return;
    if (r->Has(TweenRecord::NESTED)) {
        Log::Warning("A tween inside a sequence is completed with its sequence", Object::Resolve(r->target));
        return;
    }
    Goto(h.index, 0.0, withCallbacks, true);
}

// The tweens to act on are listed first: completions may start new tweens
// (on the same target, too), and those are not part of the request.
template <class Pick>
void TweenSystem::Collect(Pick&& pick)
{
    scratch.clear();
    for (uint32_t i = 1; i < nextUnused; ++i) {
        const TweenRecord& r = At(i);
        if (!r.Has(TweenRecord::NESTED) && (r.state == TweenState::Running || r.state == TweenState::Done) && pick(r))
            scratch.push_back(Tween(i, LinksAt(i).generation));
    }
}

int TweenSystem::KillAll(bool complete)
{
    Collect([](const TweenRecord&) { return true; });
    std::vector<Tween> victims = std::move(scratch);
    for (const Tween& t : victims)
        KillTween(t, complete);
    scratch = std::move(victims);
    return static_cast<int>(scratch.size());
}

int TweenSystem::Kill(ObjectHandle target, bool complete)
{
    if (target.index == 0)
        return 0;
    Collect([target](const TweenRecord& r) { return r.target == target; });
    std::vector<Tween> victims = std::move(scratch);
    for (const Tween& t : victims)
        KillTween(t, complete);
    scratch = std::move(victims);
    return static_cast<int>(scratch.size());
}

int TweenSystem::Complete(ObjectHandle target, bool withCallbacks)
{
    if (target.index == 0)
        return 0;
    Collect([target](const TweenRecord& r) { return r.target == target && r.state == TweenState::Running; });
    std::vector<Tween> victims = std::move(scratch);
    for (const Tween& t : victims)
        CompleteTween(t, withCallbacks);
    scratch = std::move(victims);
    return static_cast<int>(scratch.size());
}

bool TweenSystem::IsTweening(ObjectHandle target) const
{
    if (target.index == 0)
        return false;
    for (const std::vector<uint32_t>* list : {&active, &pending})
        for (uint32_t i : *list) {
            const TweenRecord& r = At(i);
            if (!r.Has(TweenRecord::NESTED) && r.target == target && r.state == TweenState::Running)
                return true;
        }
    return false;
}

} // namespace engine
