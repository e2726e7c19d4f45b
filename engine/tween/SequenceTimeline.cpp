// Sequences: tweens, callbacks and pauses placed on one timeline.
//
// Contents
//   Span                seconds an item covers on its timeline
//   LayoutSequence      places each item (append, join, insert) and sets the length
//   PlaySequenceTo      moves the playhead, playing the items it reaches
//   RewindSequence      back to the start values, for the next loop
//   CanTakeItems, AddToSequence, AddTimelineItem   building a sequence
//
// Flow: Sequence::Append -> AddToSequence -> LayoutSequence. On the
// sequence's steps PlayTo (TweenPlay.cpp) -> PlaySequenceTo -> PlayTo of each
// item; a speed-based item's first step -> StartTween -> LayoutSequence of
// its parent, and PlayTo plays the first leg again until it settles.

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/tween/TweenInternal.h"

namespace engine {

namespace {
// Seconds an item covers on its sequence's timeline.
double Span(const TweenRecord& c)
{
    if (c.Has(TweenRecord::SPEED_BASED) && !c.Has(TweenRecord::STARTED) && !KindRow(c.kind).timelineOnly)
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
        case SequencePlace::Append: item.start = static_cast<float>(end); break;
        case SequencePlace::Join: item.start = static_cast<float>(lastStart); break;
        case SequencePlace::Insert: item.start = item.insertTime; break;
        }
        lastStart = item.start;
        end = std::max(end, item.start + Span(At(item.index)));
    }
    At(i).duration = static_cast<float>(end);
}

void TweenSystem::PlaySequenceTo(uint32_t i, double playhead, bool forward, bool callbacks)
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
        PlayTo(c, local, callbacks, false);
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
                ApplyValue(c, Easing::Evaluate(child.GetEase(), 0.0f, LinksAt(c).overshoot), false);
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

void TweenSystem::AddToSequence(Sequence seq, Tween tween, SequencePlace place, float time)
{
    if (!CanTakeItems(seq))
        return;
    TweenRecord* c = Find(tween);
    if (!c) {
        Log::Warning("A tween that is no longer alive cannot join a sequence");
        return;
    }
    if (c->Has(TweenRecord::NESTED) || c->Has(TweenRecord::STARTED) || tween.index == seq.index) {
        Log::Warning(Object::Resolve(c->target), "A tween can join one sequence, and only before it has started");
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
    std::vector<SequenceItem>& items = ExtraAt(seq.index).items;
    room->items.GrowForOne(items);
    items.push_back({tween.index, place, std::max(time, 0.0f), 0.0f});
    LayoutSequence(seq.index);
}

void TweenSystem::AddTimelineItem(Sequence seq, std::function<void()> fn, float seconds, SequencePlace place,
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

} // namespace engine
