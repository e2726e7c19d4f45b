// The Sequence handle: each call places an item on the timeline through
// TweenSystem::AddToSequence or AddTimelineItem (SequenceTimeline.cpp).

#include "engine/tween/Sequence.h"

#include "engine/tween/TweenSystem.h"

namespace engine {

namespace {
// Looked up anew on each call. When it is null the methods below add nothing but still return the
// handle, so a chain keeps working.
TweenSystem* SystemOf() { return TweenSystem::Active(); }
} // namespace

Sequence Sequence::Append(Tween tween) const
{
    if (TweenSystem* s = SystemOf())
        s->AddToSequence(*this, tween, SequencePlace::Append, 0.0f);
    return *this;
}

Sequence Sequence::Join(Tween tween) const
{
    // The 0 is only a filler: LayoutSequence reads the insert time for Insert items alone.
    if (TweenSystem* s = SystemOf())
        s->AddToSequence(*this, tween, SequencePlace::Join, 0.0f);
    return *this;
}

Sequence Sequence::Insert(float time, Tween tween) const
{
    // AddToSequence raises a negative time to 0.
    if (TweenSystem* s = SystemOf())
        s->AddToSequence(*this, tween, SequencePlace::Insert, time);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const
{
    // The null function makes AddTimelineItem create an Interval lasting `seconds`.
    if (TweenSystem* s = SystemOf())
        s->AddTimelineItem(*this, nullptr, seconds, SequencePlace::Append, 0.0f);
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> fn) const
{
    // An empty fn has to be stopped here, because AddTimelineItem would turn it into a pause of
    // zero length.
    if (TweenSystem* s = SystemOf(); s && fn)
        s->AddTimelineItem(*this, std::move(fn), 0.0f, SequencePlace::Append, 0.0f);
    return *this;
}

Sequence Sequence::InsertCallback(float time, std::function<void()> fn) const
{
    // This also becomes the item added last, so a following Join starts at `time`.
    if (TweenSystem* s = SystemOf(); s && fn)
        s->AddTimelineItem(*this, std::move(fn), 0.0f, SequencePlace::Insert, time);
    return *this;
}

} // namespace engine
