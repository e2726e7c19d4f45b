// The table of kinds: for each TweenKind, how its start value is captured
// and how a value is applied. Adding a kind is an enumerator in TweenKind.h,
// its row below and a shorthand in Tweens (or in the module that owns what
// it animates).
//
// Contents
//   helpers          Snap, BuildShake
//   Capture*/Apply*  the row functions, grouped by what they animate
//   rows             the table itself, in TweenKind order
//   KindRow, RegisterColorKind
//
// Flow: StartTween (TweenPlay.cpp) -> row.capture once, on the first step;
// ApplyValue -> row.apply on every general step. The lane (TweenLane.cpp)
// writes the lane kinds itself, named by row.laneMode.

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenInternal.h"

namespace engine {

namespace {

Vec3 Snap(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

// The keyframes of a shake: 0 and the last are the rest orientation.
void BuildShake(TweenSlot& s)
{
    TweenRecord& r = s.record;
    TweenExtra& x = s.extra;
    const int swings = std::max(2, static_cast<int>(std::lround(r.count * r.duration)));
    const float randomness = Mathf::Clamp(s.links.param, 0.0f, 180.0f);
    s.Room().vec3.Grow(x.points, static_cast<size_t>(swings) + 1);
    x.points.assign(static_cast<size_t>(swings) + 1, Vec3{});
    Vec3 direction{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
    direction = direction.SqrLength() > Mathf::EPSILON ? direction.Normalized() : Vec3::Right();
    // Between them each swing heads back the other way, strayed by up to
    // `randomness` degrees.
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

Transform& TargetTransform(const TweenSlot& s) { return *TransformOf(s.record.target); }

float MoveDistance(const TweenRecord& r) { return Vec3::Distance(UnpackVec3(r.from), UnpackVec3(r.to)); }

// --- positions and scale
float CapturePosition(TweenSlot& s)
{
    s.record.from = Pack(TargetTransform(s).Position());
    return MoveDistance(s.record);
}

float CaptureLocalPosition(TweenSlot& s)
{
    s.record.from = Pack(TargetTransform(s).LocalPosition());
    return MoveDistance(s.record);
}

float CaptureScale(TweenSlot& s)
{
    s.record.from = Pack(TargetTransform(s).LocalScale());
    return MoveDistance(s.record);
}

Vec3 LerpMaybeSnapped(const TweenRecord& r, float e)
{
    const Vec3 v = UnpackVec3(Lerp4(r.from, r.to, e));
    return r.Has(TweenRecord::SNAPPING) ? Snap(v) : v;
}

void ApplyPosition(TweenSlot& s, float e, bool) { TargetTransform(s).SetPosition(LerpMaybeSnapped(s.record, e)); }

void ApplyLocalPosition(TweenSlot& s, float e, bool)
{
    TargetTransform(s).SetLocalPosition(LerpMaybeSnapped(s.record, e));
}

void ApplyJump(TweenSlot& s, float e, bool)
{
    const TweenRecord& r = s.record;
    Vec3 v = UnpackVec3(Lerp4(r.from, r.to, e));
    // Each hop is a parabola over its share of the eased progress.
    const float hops = static_cast<float>(std::max<int>(r.count, 1));
    const float k = Mathf::Clamp01(e) * hops;
    const float u = k - std::floor(k);
    v.y += s.links.param * 4.0f * u * (1.0f - u);
    TargetTransform(s).SetPosition(r.Has(TweenRecord::SNAPPING) ? Snap(v) : v);
}

void ApplyScale(TweenSlot& s, float e, bool)
{
    TargetTransform(s).SetLocalScale(UnpackVec3(Lerp4(s.record.from, s.record.to, e)));
}

// --- paths (TweenPath.cpp)
float CapturePath(TweenSlot& s)
{
    s.Room().vec3.GrowForOne(s.extra.points);
    s.extra.points.insert(s.extra.points.begin(), TargetTransform(s).Position());
    BuildPath(s);
    return s.extra.lengths.empty() ? 0.0f : s.extra.lengths.back();
}

// --- rotations
float CaptureRotate(TweenSlot& s)
{
    TweenRecord& r = s.record;
    const Vec3 endEuler = s.extra.aux;
    Transform& t = TargetTransform(s);
    const bool local = r.Has(TweenRecord::LOCAL);
    if (r.Has(TweenRecord::FULL_TURN)) {
        r.from = Pack(local ? t.LocalEulerAngles() : t.EulerAngles());
        r.to = Pack(endEuler);
        return Vec3::Distance(UnpackVec3(r.from), endEuler);
    }
    r.from = Pack(local ? t.LocalRotation() : t.Rotation());
    r.to = Pack(Quat::Euler(endEuler));
    return Quat::Angle(UnpackQuat(r.from), UnpackQuat(r.to));
}

void ApplyRotate(TweenSlot& s, float e, bool)
{
    const TweenRecord& r = s.record;
    const Quat q = r.Has(TweenRecord::FULL_TURN) ? Quat::Euler(UnpackVec3(Lerp4(r.from, r.to, e)))
                                                 : Quat::SlerpUnclamped(UnpackQuat(r.from), UnpackQuat(r.to), e);
    Transform& t = TargetTransform(s);
    if (r.Has(TweenRecord::LOCAL))
        t.SetLocalRotation(q);
    else
        t.SetRotation(q);
}

float CaptureLookAt(TweenSlot& s)
{
    TweenRecord& r = s.record;
    Transform& t = TargetTransform(s);
    const Quat start = t.Rotation();
    const Vec3 direction = UnpackVec3(r.to) - t.Position();
    r.from = Pack(start);
    r.to = Pack(direction.SqrLength() > Mathf::EPSILON ? Quat::LookRotation(direction, s.extra.aux) : start);
    return Quat::Angle(start, UnpackQuat(r.to));
}

void ApplyLookAt(TweenSlot& s, float e, bool)
{
    TargetTransform(s).SetRotation(Quat::SlerpUnclamped(UnpackQuat(s.record.from), UnpackQuat(s.record.to), e));
}

float CaptureShake(TweenSlot& s)
{
    s.record.from = Pack(TargetTransform(s).LocalRotation());
    BuildShake(s);
    return 0.0f; // no distance: a shake is never speed-based
}

void ApplyShake(TweenSlot& s, float e, bool)
{
    const std::vector<Vec3>& keys = s.extra.points;
    const float k = Mathf::Clamp01(e) * static_cast<float>(keys.size() - 1);
    const size_t at = std::min(static_cast<size_t>(k), keys.size() - 2);
    const Vec3 offset = Vec3::LerpUnclamped(keys[at], keys[at + 1], k - static_cast<float>(at));
    TargetTransform(s).SetLocalRotation(UnpackQuat(s.record.from) * Quat::Euler(offset));
}

// --- colours, through the access their module registered
float CaptureColor(TweenSlot& s)
{
    TweenRecord& r = s.record;
    const TweenColorAccess& access = KindRow(r.kind).color;
    const Object* target = Object::Resolve(r.target);
    r.from = access.read && target ? Pack(access.read(*target)) : r.to;
    return Length4(r.from, r.to);
}

void ApplyColor(TweenSlot& s, float e, bool)
{
    const TweenRecord& r = s.record;
    const TweenColorAccess& access = KindRow(r.kind).color;
    if (Object* target = Object::Resolve(r.target); access.write && target)
        access.write(*target, UnpackColor(Lerp4(r.from, r.to, e)));
}

// --- any value through a getter and a setter
float CaptureValue(TweenSlot& s)
{
    s.record.from = s.extra.getter ? s.extra.getter() : s.record.to;
    return Length4(s.record.from, s.record.to);
}

void ApplyValue(TweenSlot& s, float e, bool)
{
    if (s.extra.setter)
        s.extra.setter(Lerp4(s.record.from, s.record.to, e));
}

// --- timeline items
float CaptureSequence(TweenSlot& s)
{
    s.LayoutSequence();
    return 0.0f;
}

float CaptureNothing(TweenSlot&) { return 0.0f; }
void ApplyNothing(TweenSlot&, float, bool) {}

// Colour rows start without access; their modules register it.
TweenKindRow rows[TWEEN_KIND_COUNT] = {
    /* Position      */ {CapturePosition, ApplyPosition, TweenLane::POSITION, false, {}},
    /* LocalPosition */ {CaptureLocalPosition, ApplyLocalPosition, TweenLane::LOCAL_POSITION, false, {}},
    /* Jump          */ {CapturePosition, ApplyJump, TweenLane::NONE, false, {}},
    /* Path          */ {CapturePath, ApplyPath, TweenLane::NONE, false, {}},
    /* Scale         */ {CaptureScale, ApplyScale, TweenLane::SCALE, false, {}},
    /* Rotate        */ {CaptureRotate, ApplyRotate, TweenLane::NONE, false, {}},
    /* LookAt        */ {CaptureLookAt, ApplyLookAt, TweenLane::NONE, false, {}},
    /* ShakeRotation */ {CaptureShake, ApplyShake, TweenLane::NONE, false, {}},
    /* ImageColor    */ {CaptureColor, ApplyColor, TweenLane::NONE, false, {}},
    /* SpriteColor   */ {CaptureColor, ApplyColor, TweenLane::NONE, false, {}},
    /* TextColor     */ {CaptureColor, ApplyColor, TweenLane::NONE, false, {}},
    /* Value         */ {CaptureValue, ApplyValue, TweenLane::NONE, false, {}},
    /* Sequence      */ {CaptureSequence, ApplyNothing, TweenLane::NONE, true, {}},
    /* Callback      */ {CaptureNothing, ApplyNothing, TweenLane::NONE, true, {}},
    /* Interval      */ {CaptureNothing, ApplyNothing, TweenLane::NONE, true, {}},
};

} // namespace

const TweenKindRow& KindRow(TweenKind kind) { return rows[static_cast<size_t>(kind)]; }

void RegisterColorKind(TweenKind kind, TweenColorAccess access)
{
    TweenKindRow& row = rows[static_cast<size_t>(kind)];
    if (row.capture != CaptureColor) {
        Log::Warning("Only a colour kind of tween takes a colour access");
        return;
    }
    row.color = access;
}

} // namespace engine
