// The pool: slots in fixed-size chunks, handed out and taken back.
//
// Contents
//   TweenExtra::Reset            clears the cold part of a released slot
//   construction, Active         the world's tween engine
//   Allocate, Free               a slot out of the free list; a kill (the slot
//                                waits in `dying` for the end of a stage)
//   Create, CreateColor,
//   CreateSequence               a new record, listed in `pending`
//   Find, Extra, Links           handle lookups (the writable ones leave the lane)
//   TargetsAlive, ElapsedOf,
//   SetRealTime, ActiveCount     queries and the clock switch
//
// Flow: Tweens::Move -> Create -> Allocate; the next stage merges `pending`
// into `active` (TweenStage.cpp). Tween::Kill -> KillTween -> Free -> `dying`
// -> ReleaseDying at the end of the stage -> `freeList` -> Allocate.

#include <utility>

#include "engine/core/Log.h"
#include "engine/tween/TweenInternal.h"

namespace engine {

namespace {
TweenSystem* activeSystem = nullptr;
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

TweenSystem::TweenSystem(World& world) : world(world), room(std::make_unique<TweenRoom>()) { activeSystem = this; }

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
        Log::Warning(Object::Resolve(target), "Tween duration {} is not valid; the tween finishes at once", duration);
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

Tween TweenSystem::CreateColor(TweenKind kind, ObjectHandle target, Color end, float duration)
{
    const Tween t = Create(kind, target, duration);
    At(t.index).to = Pack(end);
    return t;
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
    // puts it back in the lane if it may still run there.
    LaneAt(h.index).mode = TweenLane::NONE;
    return &At(h.index);
}

TweenExtra& TweenSystem::Extra(Tween h)
{
    LaneAt(h.index).mode = TweenLane::NONE;
    At(h.index).Set(TweenRecord::EXTRA, true);
    return ExtraAt(h.index);
}

TweenLinks& TweenSystem::Links(Tween h)
{
    LaneAt(h.index).mode = TweenLane::NONE;
    return LinksAt(h.index);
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

} // namespace engine
