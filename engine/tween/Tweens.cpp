// The Tweens shorthands: one creation call per kind, and the requests by target.
//
// Contents
//   Make, MakeValue        a record with its end value (and getter and setter)
//   Move ... To            the shorthands; colour shorthands live beside their
//                          components (engine/ui/ColorTweens.cpp, engine/render/SpriteColorTween.cpp)
//   KillAll ... IsTweening requests forwarded to the current world's engine
// Flow: Tweens::Move -> Make -> TweenSystem::Create (TweenPool.cpp); the
// settings go into the record, its links or its extra.

#include "engine/tween/Tweens.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenInternal.h"

namespace engine {

namespace {

// A tween on `transform` with the end value `to`.
Tween Make(TweenKind kind, Transform& transform, Vec4 to, float duration)
{
    TweenSystem& s = Tweens::System();
    const Tween t = s.Create(kind, transform.GetObject().Handle(), duration);
    // A handle straight from Create resolves, so the result of Find is used without a null test.
    // Only the end value is written here; the start value is read from the object on the tween's
    // first step.
    s.Find(t)->to = to;
    return t;
}

// The tween gets an empty target handle, so requests by target do not find it until a target is
// set. Getter and setter go into the record's extra, reached through Extra() so that the slot is
// marked as using its cold part and its release looks there.
Tween MakeValue(std::function<Vec4()> getter, std::function<void(Vec4)> setter, Vec4 end, float duration)
{
    TweenSystem& s = Tweens::System();
    const Tween t = s.Create(TweenKind::Value, {}, duration);
    s.Find(t)->to = end;
    TweenExtra& x = s.Extra(t);
    x.getter = std::move(getter);
    x.setter = std::move(setter);
    return t;
}

} // namespace

// Needs a current world, and makes the engine in it on first use. KillAll below looks the engine
// up another way because it must work without either.
TweenSystem& Tweens::System() { return World::Current().System<TweenSystem>(); }

Tween Tweens::Move(Transform& transform, Vec3 end, float duration, bool snapping)
{
    const Tween t = Make(TweenKind::Position, transform, Pack(end), duration);
    // Setting the flag after creation is early enough, because nothing is applied before the
    // tween's first step. The other shorthands that adjust a record after Make rely on the same
    // delay.
    System().Find(t)->Set(TweenRecord::SNAPPING, snapping);
    return t;
}

Tween Tweens::LocalMove(Transform& transform, Vec3 end, float duration, bool snapping)
{
    const Tween t = Make(TweenKind::LocalPosition, transform, Pack(end), duration);
    System().Find(t)->Set(TweenRecord::SNAPPING, snapping);
    return t;
}

Tween Tweens::Jump(Transform& transform, Vec3 end, float power, int numJumps, float duration, bool snapping)
{
    const Tween t = Make(TweenKind::Jump, transform, Pack(end), duration);
    // The reference stays valid across the Links call, since records sit in fixed-size chunks and
    // do not move.
    TweenRecord& r = *System().Find(t);
    System().Links(t).param = power;
    // Clamping comes before the cast because `count` is 16 bits wide: 50000 jumps become 10000
    // instead of wrapping, and zero or a negative number becomes one hop.
    r.count = static_cast<int16_t>(std::clamp(numJumps, 1, 10000));
    r.Set(TweenRecord::SNAPPING, snapping);
    return t;
}

namespace {
// The waypoints are copied into the record's list, with room for the start
// point that goes in front when the tween starts, from the storage earlier
// tweens left.
Tween MakePath(Transform& transform, const Vec3* first, const Vec3* last, float duration, PathType type,
               PathMode mode, int resolution)
{
    // The end value stays zero, as the destination of a path is its last waypoint, held in the
    // extra's `points`.
    const Tween t = Make(TweenKind::Path, transform, {}, duration);
    TweenRecord& r = *Tweens::System().Find(t);
    // At least one sample per segment is kept, and the upper limit of 1000 fits the 16-bit
    // `count`.
    r.count = static_cast<int16_t>(std::clamp(resolution, 1, 1000));
    r.Set(TweenRecord::CATMULL_ROM, type == PathType::CatmullRom);
    r.Set(TweenRecord::TOP_DOWN, mode == PathMode::TopDown);
    std::vector<Vec3>& points = Tweens::System().Extra(t).points;
    // Room is requested before the copy and for one point more than is copied: three waypoints ask
    // for four places, and an empty list asks for one. Swapping the two lines would let the copy
    // allocate storage of its own first.
    Tweens::System().Room().vec3.Grow(points, static_cast<size_t>(last - first) + 1);
    points.assign(first, last);
    return t;
}
} // namespace

Tween Tweens::Path(Transform& transform, const std::vector<Vec3>& waypoints, float duration, PathType type,
                   PathMode mode, int resolution)
{
    // The range points into the caller's vector and is only read during this call, so the vector
    // may change or go away afterwards. An empty vector gives an empty range.
    return MakePath(transform, waypoints.data(), waypoints.data() + waypoints.size(), duration, type, mode,
                    resolution);
}

Tween Tweens::Path(Transform& transform, std::initializer_list<Vec3> waypoints, float duration, PathType type,
                   PathMode mode, int resolution)
{
    return MakePath(transform, waypoints.begin(), waypoints.end(), duration, type, mode, resolution);
}

Tween Tweens::Scale(Transform& transform, Vec3 end, float duration)
{
    return Make(TweenKind::Scale, transform, Pack(end), duration);
}

Tween Tweens::Scale(Transform& transform, float end, float duration)
{
    return Make(TweenKind::Scale, transform, Pack(Vec3{end, end, end}), duration);
}

Tween Tweens::Rotate(Transform& transform, Vec3 endEuler, float duration, RotateMode mode)
{
    const Tween t = Make(TweenKind::Rotate, transform, {}, duration);
    System().Find(t)->Set(TweenRecord::FULL_TURN, mode == RotateMode::FullTurn);
    // The angles are kept as given in `aux`, while `to` stays zero. Code that needs the requested
    // end of a rotation must therefore read the extra, not `to`.
    System().Extra(t).aux = endEuler;
    return t;
}

Tween Tweens::LocalRotate(Transform& transform, Vec3 endEuler, float duration, RotateMode mode)
{
    // Shares everything with the world rotation and differs by one flag, which has to be set
    // before the first step takes the start value.
    const Tween t = Rotate(transform, endEuler, duration, mode);
    System().Find(t)->Set(TweenRecord::LOCAL, true);
    return t;
}

Tween Tweens::LookAt(Transform& transform, Vec3 worldPoint, float duration, Vec3 up)
{
    // `to` holds the point to face, not a rotation, and `aux` holds the up direction.
    const Tween t = Make(TweenKind::LookAt, transform, Pack(worldPoint), duration);
    System().Extra(t).aux = up;
    return t;
}

Tween Tweens::ShakeRotation(Transform& transform, float duration, Vec3 strength, int vibrato, float randomness,
                            bool fadeOut)
{
    const Tween t = Make(TweenKind::ShakeRotation, transform, {}, duration);
    TweenRecord& r = *System().Find(t);
    // Zero swings per second is accepted here, unlike the counts of Jump and Path, which start at
    // one.
    r.count = static_cast<int16_t>(std::clamp(vibrato, 0, 1000));
    System().Links(t).param = randomness;
    r.Set(TweenRecord::FADE_OUT, fadeOut);
    // The swings themselves carry the motion's shape; easing them would bunch them up.
    r.ease = static_cast<uint8_t>(Ease::Linear);
    System().Extra(t).aux = strength;
    return t;
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration)
{
    std::function<Vec4()> get;
    // An empty getter must leave `get` empty. Wrapped in a lambda it would look callable, and
    // calling it would throw std::bad_function_call. The setter is treated the same way, here and
    // in the overloads below.
    if (getter)
        get = [g = std::move(getter)] { return Vec4{g(), 0, 0, 0}; };
    std::function<void(Vec4)> set;
    // A float travels in the x component: an end of 5 is stored as {5, 0, 0, 0}, and the setter is
    // handed x alone.
    if (setter)
        set = [s = std::move(setter)](Vec4 v) { s(v.x); };
    return MakeValue(std::move(get), std::move(set), Vec4{end, 0, 0, 0}, duration);
}

Tween Tweens::To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration)
{
    std::function<Vec4()> get;
    if (getter)
        get = [g = std::move(getter)] { return Pack(g()); };
    std::function<void(Vec4)> set;
    // Values reach the setter through UnpackVec3, which has to mirror the Pack used for the getter
    // and the end value.
    if (setter)
        set = [s = std::move(setter)](Vec4 v) { s(UnpackVec3(v)); };
    return MakeValue(std::move(get), std::move(set), Pack(end), duration);
}

Tween Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration)
{
    std::function<Vec4()> get;
    if (getter)
        get = [g = std::move(getter)] { return Pack(g()); };
    std::function<void(Vec4)> set;
    // The colour overload differs from the Vec3 one in its unpacking, so the two cannot share this
    // lambda.
    if (setter)
        set = [s = std::move(setter)](Vec4 v) { s(UnpackColor(v)); };
    return MakeValue(std::move(get), std::move(set), Pack(end), duration);
}

Sequence Tweens::NewSequence() { return System().CreateSequence(); }

int Tweens::KillAll(bool complete)
{
    // Nothing to kill in a world that never made a tween.
    World* w = World::TryCurrent();
    // TryCurrent and FindSystem replace System() so that a kill request neither requires a world
    // nor creates an engine. Either one missing gives a count of 0.
    TweenSystem* s = w ? w->FindSystem<TweenSystem>() : nullptr;
    return s ? s->KillAll(complete) : 0;
}

int Tweens::Kill(const Object* target, bool complete)
{
    // A null target counts as nothing to kill and returns before System() is called, so it does
    // not create the engine.
    return target ? System().Kill(target->Handle(), complete) : 0;
}

// Uses the scene object, the same target Make gives transform tweens. Colour tweens target their
// component, so they need the Object overload with that component.
int Tweens::Kill(Transform& transform, bool complete) { return Kill(&transform.GetObject(), complete); }

int Tweens::Complete(const Object* target, bool withCallbacks)
{
    return target ? System().Complete(target->Handle(), withCallbacks) : 0;
}

int Tweens::Complete(Transform& transform, bool withCallbacks)
{
    return Complete(&transform.GetObject(), withCallbacks);
}

// The null test runs first, so a null target is simply not tweening.
bool Tweens::IsTweening(const Object* target) { return target && System().IsTweening(target->Handle()); }

bool Tweens::IsTweening(Transform& transform) { return IsTweening(&transform.GetObject()); }

} // namespace engine
