/*
 * Keeps a distance along a closed curve and puts the object there. Curve() builds the curve on
 * first use, so queries may come before the first frame. OnFirstFrame chooses the starting
 * distance, OnFrame advances it, and Place turns it into a position and a facing.
 */
#include "engine/anim/TrackFollower.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_DEFINE_TYPE(TrackFollower, Component)
{
    t.Field<&TrackFollower::points>("points");
    t.Field<&TrackFollower::track>("track");
    t.Field<&TrackFollower::speed>("speed");
    t.Field<&TrackFollower::following>("following");
    t.Field<&TrackFollower::faceAlongTrack>("faceAlongTrack");
    t.Field<&TrackFollower::startAtNearestPoint>("startAtNearestPoint");
    t.Field<&TrackFollower::startDistance>("startDistance");
}

const TrackCurve& TrackFollower::Curve()
{
    if (!built) {
        curve.Build(points);
        built = true;
        if (curve.Length() <= 0.0f)
            Log::Warning(this, "has a track of no length ({} distinct points); it will not move", curve.PointCount());
    }
    return curve;
}

void TrackFollower::RebuildTrack()
{
    built = false;
    // The new track may be shorter, so the old distance is wrapped into it. The object itself is
    // not moved here.
    distance = Curve().Wrap(distance);
}

float TrackFollower::TrackLength() { return Curve().Length(); }

Vec3 TrackFollower::TrackPoint(float d)
{
    const Vec3 p = Curve().PointAt(d);
    if (SceneObject* frame = track.Get())
        return frame->GetTransform().TransformPoint(p);
    return p;
}

Vec3 TrackFollower::TrackDirection(float d)
{
    const Vec3 dir = Curve().TangentAt(d);
    if (SceneObject* frame = track.Get())
        return frame->GetTransform().TransformDirection(dir);
    return dir;
}

void TrackFollower::SetFollowing(bool on)
{
    if (following == on)
        return;
    following = on;
    // Before the first frame the starting distance has not been chosen; OnFirstFrame does the
    // placing then.
    if (on && HasStarted())
        Place();
}

void TrackFollower::SetDistance(float d)
{
    distance = Curve().Wrap(d);
    if (following && HasStarted())
        Place();
}

void TrackFollower::OnFirstFrame()
{
    const TrackCurve& c = Curve();
    if (startAtNearestPoint) {
        Vec3 local = GetTransform().Position();
        // The curve is in the track object's space, so the world position is converted before the
        // search.
        if (SceneObject* frame = track.Get())
            local = frame->GetTransform().InverseTransformPoint(local);
        distance = c.ClosestDistance(local);
    } else {
        distance = c.Wrap(startDistance);
    }
    if (following)
        Place();
}

void TrackFollower::OnFrame()
{
    if (!following || Curve().Length() <= 0.0f)
        return;
    // The check above has already built `curve`. On a length of 10, a step of 1 from 9.5 lands on
    // 0.5.
    distance = curve.Wrap(distance + speed * GetObject().GetWorld().time.deltaTime);
    Place();
}

void TrackFollower::Place()
{
    // Without points the curve answers with the origin, and the object would jump there.
    if (Curve().PointCount() == 0)
        return;
    Transform& tr = GetTransform();
    tr.SetPosition(TrackPoint(distance));
    if (!faceAlongTrack)
        return;
    Vec3 dir = TrackDirection(distance);
    // The tangent points towards growing distance, so backward travel faces the other way.
    if (speed < 0.0f)
        dir = -dir;
    // A zero direction gives no heading, so the object keeps its rotation.
    if (dir.SqrLength() > Mathf::EPSILON)
        tr.SetRotation(Quat::LookRotation(dir, Vec3::Up()));
}

} // namespace engine
