// The frame's tween stage, and the requests that stop or finish tweens.
//
// Contents
//   OnAdvance, Advance     one stage: merge, step every top-level tween,
//                          compact the list, merge again, release slots
//   MergePending           tweens made since the last merge join `active`
//   ReleaseDying           killed slots go back to the free list
//   KillTween, CompleteTween, KillAll, Kill, Complete, IsTweening
//                          requests from the handles and the shorthands
//
// Flow through Advance, for each entry of `active`:
//   in the lane   -> StepLaneRun (TweenLane.cpp) steps the run of lane tweens;
//                    at a lane tween's end, FinishInLane
//   not started   -> StartInLane (TweenLane.cpp), or else
//   otherwise     -> PlayTo (TweenPlay.cpp), then JoinLaneIfAllowed
// Kill requests -> Free (TweenPool.cpp); Complete requests -> PlayTo with forceEnd.

#include <utility>

#include "engine/core/Log.h"
#include "engine/tween/TweenInternal.h"

namespace engine {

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
            k = StepLaneRun(k, n, kept);
            if (k == n)
                break;
        }
        const uint32_t i = active[k];
        TweenLane& lane = LaneAt(i);
        if (lane.mode != TweenLane::NONE) {
            const bool finished = FinishInLane(i, lane);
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
            if (StartInLane(i, r, clock - r.origin)) {
                active[kept++] = i;
                continue;
            }
        }
        PlayTo(i, clock - r.origin, true, false);
        if (r.state == TweenState::Running || r.state == TweenState::Done) {
            active[kept++] = i;
            JoinLaneIfAllowed(i);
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

    if (depth == 0)
        ReleaseDying();
}

void TweenSystem::ReleaseDying()
{
    // No list refers to these slots any more, and no callback of theirs is
    // running. Pushed in reverse, so that tweens made next take the slots in
    // the order they were given up and a stage walks its records through
    // memory in one direction.
    for (size_t k = dying.size(); k-- > 0;) {
        const uint32_t i = dying[k];
        if (At(i).Has(TweenRecord::EXTRA))
            room->Release(ExtraAt(i));
        At(i).state = TweenState::Free;
        freeList.push_back(i);
    }
    dying.clear();
}

void TweenSystem::KillTween(Tween h, bool complete)
{
    TweenRecord* r = Find(h);
    if (!r)
        return;
    if (r->Has(TweenRecord::NESTED)) {
        Log::Warning(Object::Resolve(r->target), "A tween inside a sequence is stopped with its sequence");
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
        Log::Warning(Object::Resolve(r->target), "A tween inside a sequence is completed with its sequence");
        return;
    }
    PlayTo(h.index, 0.0, withCallbacks, true);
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
