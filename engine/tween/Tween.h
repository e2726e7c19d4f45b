#pragma once
// A handle to a running tween (or sequence) of the tween engine. The handle
// is an index and a generation into the engine's pool, never a pointer: once
// the tween is killed, completes and is recycled, or the world is gone, every
// call on an old handle does nothing and the queries read false.
//
//   mineTween = engine::Tweens::LookAt(GetTransform(), point, miningTime)
//                   .SetEase(engine::Ease::Linear)
//                   .SetOwner(this)
//                   .OnComplete([this] { ... });
//
// Settings take effect when the tween starts (its first step, in the frame's
// tween stage), so they can be chained right after creation.

#include <cstdint>
#include <functional>

#include "engine/tween/Ease.h"

namespace engine {

class Object;

enum class LoopType : int32_t {
    Restart, // every loop plays from the start value to the end value
    Yoyo,    // every other loop plays backwards
};

enum class RotateMode : int32_t {
    Shortest, // the shortest way to the target orientation (never more than 180 degrees)
    FullTurn, // each Euler angle runs to its given value, so 360 means a full turn
};

enum class PathType : int32_t {
    Linear,     // straight segments between waypoints
    CatmullRom, // a smooth curve through the waypoints
};

enum class PathMode : int32_t {
    Full3D,  // an oriented object turns freely to face along the path
    TopDown, // an oriented object only turns about the vertical axis
};

template <>
struct EnumInfo<LoopType> {
    static constexpr EnumEntry entries[] = {{"Restart", 0}, {"Yoyo", 1}};
};
template <>
struct EnumInfo<RotateMode> {
    static constexpr EnumEntry entries[] = {{"Shortest", 0}, {"FullTurn", 1}};
};

class Tween {
public:
    Tween() = default;

    // --- settings; each returns the handle for chaining
    // `overshoot` is read by the Back eases only.
    Tween SetEase(Ease ease, float overshoot = DEFAULT_OVERSHOOT) const;
    // `loops` plays of the tween; -1 plays without end. Inside a sequence an
    // endless tween plays once.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // The duration given at creation is read as a speed (units, or degrees for
    // rotations, per second); the duration follows from the distance measured
    // when the tween starts. Works inside sequences too.
    Tween SetSpeedBased(bool speedBased = true) const;
    // Runs on real time, ignoring the time scale (also while the game is paused).
    // A tween inside a sequence runs on its sequence's clock.
    Tween SetRealTime(bool realTime = true) const;
    // When false, a completed tween stays alive (IsActive, IsComplete) until killed.
    Tween SetAutoKill(bool autoKill) const;
    // The tween stops, calling nothing, as soon as `owner` is destroyed; use it
    // when the callbacks reach into a component.
    Tween SetOwner(const Object* owner) const;
    // What Tweens::Kill(target) and Tweens::Complete(target) find the tween by;
    // set by the creation call for transform and colour tweens. A tween whose
    // target is destroyed stops, calling nothing.
    Tween SetTarget(const Object* target) const;
    // Path tweens: turn the object to face the point `lookAhead` (a fraction of
    // the path) further along the path.
    Tween SetOrientToPath(float lookAhead = 0.01f) const;

    // --- callbacks (each replaces an earlier one of its kind)
    Tween OnStart(std::function<void()> fn) const;    // on the first step
    Tween OnUpdate(std::function<void()> fn) const;   // after every step that moves the value
    Tween OnComplete(std::function<void()> fn) const; // when the last loop ends, or on Complete()
    // Path tweens: `index` 0 is the point the path started from, then the
    // given waypoints in order. Called for each point reached, also when a
    // step passes several.
    Tween OnWaypoint(std::function<void(int index)> fn) const;

    // --- control
    // Stops the tween where it is; nothing is called. With `complete` it
    // first jumps to the end and runs the completion callback.
    void Kill(bool complete = false) const;
    // Jumps to the end value (the end of the last loop; an endless tween to its
    // end value) and, with `withCallbacks`, runs the update and completion
    // callbacks. A tween kept alive stays alive; others are killed.
    void Complete(bool withCallbacks = true) const;

    // --- queries
    // Not killed and not recycled. A completed tween kept alive is still active.
    bool IsActive() const;
    // Reached its end and still held (kept alive). A killed tween is not complete.
    bool IsComplete() const;
    // Seconds of one loop; for a speed-based tween known once it has started.
    float Duration() const;
    // Seconds played, loops included.
    float Elapsed() const;

    uint32_t Index() const { return index; }
    uint32_t Generation() const { return generation; }
    bool operator==(const Tween&) const = default;

protected:
    friend class TweenSystem;
    Tween(uint32_t index, uint32_t generation) : index(index), generation(generation) {}

    uint32_t index = 0;      // slot in the pool; 0 is the empty handle
    uint32_t generation = 0; // the slot's generation when the tween was made
};

} // namespace engine
