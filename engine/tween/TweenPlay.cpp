// Playing one record to a time: the general step, which every tween takes
// on its first and last steps and on every step that the lane cannot take.
//
// Contents
//   PlayTo          loops, yoyo legs, the end, the update and completion callbacks
//   FinalPosition   where Complete sends a tween (an endless one: the end of its leg)
//   StartTween      start value and speed-based duration, then the start callback
//   ApplyValue      the value at an eased progress, through the kind's row
//
// Flow: Advance or CompleteTween -> PlayTo -> StartTween (first step) ->
// KindRow(kind).capture; then ApplyValue -> KindRow(kind).apply, or for a
// sequence PlaySequenceTo (SequenceTimeline.cpp), which plays each item
// through PlayTo again.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/tween/TweenInternal.h"

namespace engine {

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

void TweenSystem::PlayTo(uint32_t i, double position, bool callbacks, bool forceEnd)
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
        StartTween(i, callbacks);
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
            PlaySequenceTo(i, std::min(goal, d), true, callbacks);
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
            PlaySequenceTo(i, wasForward ? d : 0.0, wasForward, callbacks);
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
            PlaySequenceTo(i, playhead, forward, callbacks);
    } else {
        if (loopIndex != l.loopIndex && r.kind == TweenKind::Path) {
            // Finish the leg that was playing, so that the waypoint at its
            // end is reached even when no step lands exactly on it.
            const bool wasForward = !r.Yoyo() || l.loopIndex % 2 == 0;
            TweenSlot slot = SlotAt(i);
            ApplyPath(slot, wasForward ? 1.0f : 0.0f, callbacks);
            if (r.state != TweenState::Running)
                return;
            if (!r.Yoyo())
                x.lastDistance = -1; // starting over: its waypoints are reached again
        }
        l.loopIndex = loopIndex;
        float t = d > SHORTEST_LOOP ? static_cast<float>(local / d) : 1.0f;
        if (!forward)
            t = 1.0f - t;
        ApplyValue(i, Easing::Evaluate(r.GetEase(), t, l.overshoot), callbacks);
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

void TweenSystem::StartTween(uint32_t i, bool callbacks)
{
    TweenRecord& r = At(i);
    TweenExtra& x = ExtraAt(i);
    r.Set(TweenRecord::STARTED, true);
    const TweenKindRow& row = KindRow(r.kind);
    TweenSlot slot = SlotAt(i);
    const float measure = row.capture(slot); // what a speed-based tween divides by its speed

    if (r.Has(TweenRecord::SPEED_BASED) && !row.timelineOnly) {
        const float speed = r.duration;
        if (speed > 0.0f) {
            r.duration = measure / speed;
        } else {
            Log::Warning(Object::Resolve(r.target), "Speed-based tween with speed {}; it finishes at once", speed);
            r.duration = 0.0f;
        }
        // Its place on a sequence's timeline is known now.
        if (r.Has(TweenRecord::NESTED))
            LayoutSequence(LinksAt(i).parent);
    }

    if (callbacks && r.Has(TweenRecord::EXTRA) && x.onStart)
        x.onStart();
}

void TweenSystem::ApplyValue(uint32_t i, float eased, bool callbacks)
{
    TweenSlot slot = SlotAt(i);
    KindRow(slot.record.kind).apply(slot, eased, callbacks);
}

} // namespace engine
