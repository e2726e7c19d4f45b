// Paths: a tween that moves an object through waypoints at a steady speed.
//
// Contents
//   BuildPath          samples the path (straight, or a Catmull-Rom curve)
//                      and the distance along it at each sample
//   PointAt            the point at a distance along the samples
//   ApplyPath          moves the object, turns it along the path, reports waypoints
//   ReportWaypoints    the waypoints passed since the previous step, either way
//
// Flow: StartTween -> the Path row's capture -> BuildPath; PlayTo ->
// ApplyValue -> the Path row's apply = ApplyPath -> ReportWaypoints. At the
// end of a leg PlayTo calls ApplyPath itself, so the last waypoint is reached.

#include <algorithm>

#include "engine/tween/TweenInternal.h"

namespace engine {

void BuildPath(TweenSlot& s)
{
    TweenRecord& r = s.record;
    TweenExtra& x = s.extra;
    const std::vector<Vec3>& p = x.points;
    const size_t n = p.size();
    const bool curved = r.Has(TweenRecord::CATMULL_ROM);
    const int perSegment = curved ? std::max<int>(r.count, 1) : 1;
    x.samples.clear();
    x.lengths.clear();
    const size_t count = n > 0 ? (n - 1) * static_cast<size_t>(perSegment) + 1 : 1;
    s.Room().vec3.Grow(x.samples, count);
    s.Room().floats.Grow(x.lengths, count);
    for (size_t k = 0; k + 1 < n; ++k) {
        const Vec3 p0 = p[k > 0 ? k - 1 : 0], p1 = p[k], p2 = p[k + 1], p3 = p[std::min(k + 2, n - 1)];
        for (int step = 0; step < perSegment; ++step) {
            const float u = static_cast<float>(step) / static_cast<float>(perSegment);
            if (!curved) {
                x.samples.push_back(p1);
                continue;
            }
            const float u2 = u * u, u3 = u2 * u;
            x.samples.push_back((p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
                                 (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * u3) *
                                0.5f);
        }
    }
    x.samples.push_back(p.back());
    float total = 0.0f;
    for (size_t k = 0; k < x.samples.size(); ++k) {
        if (k > 0)
            total += Vec3::Distance(x.samples[k - 1], x.samples[k]);
        x.lengths.push_back(total);
    }
    x.lastDistance = -1;
}

namespace {

Vec3 PointAt(const TweenExtra& x, float distance)
{
    const auto it = std::upper_bound(x.lengths.begin(), x.lengths.end(), distance);
    if (it == x.lengths.end())
        return x.samples.back();
    if (it == x.lengths.begin())
        return x.samples.front();
    const size_t k = static_cast<size_t>(it - x.lengths.begin());
    const float span = x.lengths[k] - x.lengths[k - 1];
    return Vec3::LerpUnclamped(x.samples[k - 1], x.samples[k], (distance - x.lengths[k - 1]) / span);
}

void ReportWaypoints(TweenSlot& s, float distance, bool callbacks)
{
    const TweenRecord& r = s.record;
    TweenExtra& x = s.extra;
    const float previous = x.lastDistance;
    x.lastDistance = distance;
    if (!callbacks || !x.onWaypoint)
        return;
    const size_t stride = r.Has(TweenRecord::CATMULL_ROM) ? static_cast<size_t>(std::max<int>(r.count, 1)) : 1;
    const int waypoints = static_cast<int>(x.points.size());
    auto at = [&](int w) { return x.lengths[static_cast<size_t>(w) * stride]; };
    if (distance >= previous) {
        for (int w = 0; w < waypoints; ++w) {
            if (at(w) > previous && at(w) <= distance) {
                x.onWaypoint(w);
                if (r.state != TweenState::Running)
                    return;
            }
        }
    } else {
        for (int w = waypoints - 1; w >= 0; --w) {
            if (at(w) < previous && at(w) >= distance) {
                x.onWaypoint(w);
                if (r.state != TweenState::Running)
                    return;
            }
        }
    }
}

} // namespace

void ApplyPath(TweenSlot& s, float e, bool callbacks)
{
    const TweenRecord& r = s.record;
    const TweenExtra& x = s.extra;
    const float total = x.lengths.back();
    const float distance = Mathf::Clamp01(e) * total;
    Transform& t = *TransformOf(r.target);
    const Vec3 position = PointAt(x, distance);
    t.SetPosition(position);
    if (r.Has(TweenRecord::ORIENT)) {
        // Always faces the way the path runs, also on a yoyo's way back
        // (as a cart that rolls back along its rails).
        Vec3 ahead = PointAt(x, std::min(Mathf::Clamp01(e) + s.links.param, 1.0f) * total) - position;
        if (ahead.SqrLength() < Mathf::EPSILON && x.samples.size() >= 2)
            ahead = x.samples.back() - x.samples[x.samples.size() - 2];
        if (r.Has(TweenRecord::TOP_DOWN))
            ahead.y = 0.0f;
        if (ahead.SqrLength() > Mathf::EPSILON)
            t.SetRotation(Quat::LookRotation(ahead, Vec3::Up()));
    }
    ReportWaypoints(s, distance, callbacks);
}

} // namespace engine
