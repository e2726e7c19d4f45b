/*
 * Turns a list of points into a closed curve that can be queried by distance. Build drops repeated
 * points, then walks the curve and stores samples pairing the running length with the curve
 * parameter. PointAt looks a distance up in that table and evaluates the curve there, TangentAt
 * compares two such points, and ClosestDistance searches the table from position to distance.
 * Build must run again whenever the points change; with fewer than two distinct points the table
 * stays empty.
 */
#include "engine/anim/TrackCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void TrackCurve::Build(const std::vector<Vec3>& source, float sampleSpacing, int minSamples)
{
    points.clear();
    samples.clear();
    // Compared with squared lengths, so points closer than about 0.001 units count as the same.
    constexpr float SAME = 1e-6f;
    for (const Vec3& p : source)
        if (points.empty() || (p - points.back()).SqrLength() > SAME)
            points.push_back(p);
    // Several points at the tail may lie on the first one, so this loops, but it keeps at least
    // one point.
    while (points.size() > 1 && (points.back() - points.front()).SqrLength() <= SAME)
        points.pop_back();
    if (points.size() < 2)
        return;

    const int segments = PointCount();
    const float spacing = std::max(sampleSpacing, 1e-3f);
    samples.push_back({0.0f, 0.0f, points[0]});
    Vec3 previous = points[0];
    float total = 0.0f;
    for (int i = 0; i < segments; ++i) {
        const Vec3 next = points[static_cast<size_t>((i + 1) % segments)];
        // The chord understates the curve a little; the minimum covers bends.
        const int count = std::clamp(static_cast<int>(std::ceil((next - points[static_cast<size_t>(i)]).Length() / spacing)),
                                     std::max(1, minSamples), 100000);
        // With spacing 0.5 a chord of 20 gives 40 steps, while a chord of 2 gives 4, raised to 16
        // by the default minimum. k starts at 1 because the segment's start is already the last
        // sample stored.
        for (int k = 1; k <= count; ++k) {
            const float s = static_cast<float>(k) / static_cast<float>(count);
            const Vec3 p = Evaluate(i, s);
            total += (p - previous).Length();
            samples.push_back({total, static_cast<float>(i) + s, p});
            previous = p;
        }
    }
}

Vec3 TrackCurve::Evaluate(float u) const
{
    const int segments = PointCount();
    int segment = static_cast<int>(std::floor(u));
    float s = u - static_cast<float>(segment);
    // The end of the track has no segment of its own: with 4 points, u = 4 becomes segment 3 at s
    // = 1.
    if (segment >= segments) {
        segment = segments - 1;
        s = 1.0f;
    }
    return Evaluate(std::max(segment, 0), s);
}

float TrackCurve::Wrap(float distance) const
{
    const float length = Length();
    if (length <= 0.0f || !std::isfinite(distance))
        return 0.0f;
    float d = std::fmod(distance, length);
    // fmod keeps the sign of its input: on a track of length 10, -3 stays -3 and becomes 7 here.
    if (d < 0.0f)
        d += length;
    // Adding the length to a tiny negative value can round to the length itself, which must read
    // as 0 to stay in [0, length).
    return d >= length ? 0.0f : d;
}

Vec3 TrackCurve::Evaluate(int segment, float s) const
{
    const int n = PointCount();
    // The remainder of a negative index is negative in C++, so n is added before the second one:
    // with 4 points, -1 gives 3.
    auto at = [&](int i) { return points[static_cast<size_t>(((i % n) + n) % n)]; };
    const Vec3 p0 = at(segment - 1), p1 = at(segment), p2 = at(segment + 1), p3 = at(segment + 2);
    // Knot spacing by the square root of the chord length (centripetal).
    // Repeats were dropped, so every spacing is above zero.
    const float t0 = 0.0f;
    const float t1 = t0 + std::sqrt((p1 - p0).Length());
    const float t2 = t1 + std::sqrt((p2 - p1).Length());
    const float t3 = t2 + std::sqrt((p3 - p2).Length());
    const float u = t1 + (t2 - t1) * s;
    // Three rounds of linear blends between neighbours give the curve point. At s = 0, u equals
    // `t1` and the result is `p1`; at s = 1 it is `p2`, so adjoining segments meet.
    const Vec3 a1 = p0 * ((t1 - u) / (t1 - t0)) + p1 * ((u - t0) / (t1 - t0));
    const Vec3 a2 = p1 * ((t2 - u) / (t2 - t1)) + p2 * ((u - t1) / (t2 - t1));
    const Vec3 a3 = p2 * ((t3 - u) / (t3 - t2)) + p3 * ((u - t2) / (t3 - t2));
    const Vec3 b1 = a1 * ((t2 - u) / (t2 - t0)) + a2 * ((u - t0) / (t2 - t0));
    const Vec3 b2 = a2 * ((t3 - u) / (t3 - t1)) + a3 * ((u - t1) / (t3 - t1));
    return b1 * ((t2 - u) / (t2 - t1)) + b2 * ((u - t1) / (t2 - t1));
}

Vec3 TrackCurve::PointAt(float distance) const
{
    if (points.empty())
        return {};
    if (samples.empty())
        return points[0];
    const float d = Wrap(distance);
    // The sample span holding d, then the curve parameter inside it.
    auto it = std::upper_bound(samples.begin(), samples.end(), d,
                               [](float value, const Sample& sample) { return value < sample.distance; });
    size_t k = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - samples.begin())) - 1;
    // Keeps k + 1 valid when d lies at or beyond the last sample.
    k = std::min(k, samples.size() - 2);
    const Sample& a = samples[k];
    const Sample& b = samples[k + 1];
    const float span = b.distance - a.distance;
    const float f = span > 0.0f ? (d - a.distance) / span : 0.0f;
    // The parameter is interpolated, not the position, so the result lies on the curve and not on
    // a chord.
    return Evaluate(a.u + (b.u - a.u) * f);
}

Vec3 TrackCurve::TangentAt(float distance) const
{
    const float length = Length();
    if (length <= 0.0f)
        return {};
    // The step shrinks on short tracks: length 5 gives 0.005, and from length 10 on it is 0.01.
    // PointAt wraps, so this also works across the seam.
    const float h = std::min(0.01f, length * 1e-3f);
    return (PointAt(distance + h) - PointAt(distance - h)).Normalized();
}

float TrackCurve::ClosestDistance(Vec3 position) const
{
    if (samples.empty())
        return 0.0f;
    // Nearest point on the chain of samples; the chord error is far below
    // anything a placement on the track can see.
    float best = std::numeric_limits<float>::infinity();
    float bestDistance = 0.0f;
    Vec3 a = points[0];
    for (size_t k = 1; k < samples.size(); ++k) {
        const Vec3 b = samples[k].position;
        const Vec3 ab = b - a;
        const float len2 = ab.SqrLength();
        const float t = len2 > 0.0f ? Mathf::Clamp01(Vec3::Dot(position - a, ab) / len2) : 0.0f;
        const float dist2 = (a + ab * t - position).SqrLength();
        if (dist2 < best) {
            best = dist2;
            bestDistance = samples[k - 1].distance + (samples[k].distance - samples[k - 1].distance) * t;
        }
        a = b;
    }
    // The end of the last span is the full length, the same place as 0.
    return Wrap(bestDistance);
}

} // namespace engine
