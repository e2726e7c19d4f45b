#pragma once
// A closed, smooth track through a list of points: a centripetal Catmull-Rom
// curve (it passes through every point and, unlike the uniform kind, makes
// no loops or cusps where points are unevenly spaced), measured by arc
// length, so that a distance along the track means world units.
//
// Pure maths; the track follower owns one.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class TrackCurve {
public:
    // Consecutive repeated points (the last one against the first included)
    // are dropped: they would give a segment of no length. The length is
    // measured on samples at most `sampleSpacing` world units apart (and at
    // least `minSamples` a segment), which keeps equal distances within a
    // fraction of a percent of equal stretches of curve.
    void Build(const std::vector<Vec3>& points, float sampleSpacing = 0.05f, int minSamples = 16);

    // Points kept after dropping repeats. No points: every query gives the
    // origin; one point: every query gives that point.
    int PointCount() const { return static_cast<int>(points.size()); }
    float Length() const { return samples.empty() ? 0.0f : samples.back().distance; }

    // Distances wrap around the closed track, negative ones included.
    float Wrap(float distance) const;
    Vec3 PointAt(float distance) const;
    // Unit direction of travel for growing distance; zero on a track of no length.
    Vec3 TangentAt(float distance) const;
    // The distance of the track point nearest to `position`.
    float ClosestDistance(Vec3 position) const;

private:
    // Segment i runs from points[i] to points[i + 1] (wrapping); s in [0, 1].
    Vec3 Evaluate(int segment, float s) const;

    struct Sample {
        float distance; // along the track from its first point
        float u;        // segment index + parameter in it
        Vec3 position;  // the curve point at u
    };
    Vec3 Evaluate(float u) const;

    std::vector<Vec3> points;
    std::vector<Sample> samples; // from u = 0 to u = segments, increasing
};

} // namespace engine
