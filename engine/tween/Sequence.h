#pragma once
// A sequence: tweens and callbacks laid out on one timeline and played as one
// tween (loops, real time, callbacks, kill and complete as for any tween).
//
//   auto seq = engine::Tweens::NewSequence();
//   seq.Append(engine::Tweens::Scale(icon, 1.5f, 0.15f));
//   seq.Join(engine::Tweens::ShakeRotation(icon, 0.4f, {5, 5, 5}, 5, 90));
//   seq.OnComplete([] { ... });
//
// Items can be added until the sequence starts (its first step); a tween can
// join only one sequence and only before it has started. A tween in a
// sequence is driven by it: it is found by neither Tweens::Kill(target) nor
// Tweens::Complete(target), and its own Kill and Complete do nothing.
// Speed-based tweens take their place on the timeline when they start, and
// the items after them move along.

#include <functional>

#include "engine/tween/Tween.h"

namespace engine {

class Sequence : public Tween {
public:
    Sequence() = default;

    // At the end of the timeline.
    Sequence Append(Tween tween) const;
    // At the start of the item added last (in parallel with it).
    Sequence Join(Tween tween) const;
    // At `time` seconds from the sequence's start.
    Sequence Insert(float time, Tween tween) const;
    // A pause of `seconds` at the end of the timeline.
    Sequence AppendInterval(float seconds) const;
    // Called when the sequence passes that point playing forwards.
    Sequence AppendCallback(std::function<void()> fn) const;
    Sequence InsertCallback(float time, std::function<void()> fn) const;

private:
    friend class TweenSystem;
    Sequence(uint32_t index, uint32_t generation) : Tween(index, generation) {}
};

} // namespace engine
