/*
 * Evaluates keyframed curves by finding the two keys around a time and blending their values and
 * slopes. Evaluate and AddKey both use binary search and do not check the order, so keys filled in
 * directly must go through SortKeys first.
 */
#include "engine/anim/Curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

ENGINE_DEFINE_TYPE(Keyframe, void)
{
    t.Field<&Keyframe::time>("time");
    t.Field<&Keyframe::value>("value");
    t.Field<&Keyframe::inTangent>("inTangent");
    t.Field<&Keyframe::outTangent>("outTangent");
}

ENGINE_DEFINE_TYPE(Curve, void)
{
    t.Field<&Curve::keys>("keys");
}

Curve::Curve(std::vector<Keyframe> keys) : keys(std::move(keys)) {}

Curve Curve::Linear(float t0, float v0, float t1, float v1)
{
    // Equal times would divide by zero in the slope below.
    if (t0 == t1)
        return Constant(v1);
    if (t1 < t0) {
        std::swap(t0, t1);
        std::swap(v0, v1);
    }
    const float slope = (v1 - v0) / (t1 - t0);
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::Constant(float value) { return Curve({{0, value, 0, 0}}); }

float Curve::Evaluate(float t) const
{
    if (keys.empty())
        return 0.0f;
    if (keys.size() == 1 || !(t > keys.front().time)) // NaN lands here too
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;

    // The first key strictly after t; t lies inside the range, so it exists
    // and has a key before it.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    const float dt = k1.time - k0.time;
    if (!(dt > 0.0f))
        return k1.value;
    // An infinite slope on either side makes the segment a step; in the sum below it would yield
    // infinity or NaN.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent))
        return k0.value;

    // s runs from 0 to 1 across the segment, so slopes per unit of time are scaled by dt.
    // Linear(0, 0, 2, 4) at t = 1: s = 0.5, slope 2, giving 0 + 0.5 + 2 - 0.5 = 2.
    const float s = (t - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

void Curve::AddKey(const Keyframe& key)
{
    const auto at = std::lower_bound(keys.begin(), keys.end(), key.time,
                                     [](const Keyframe& k, float time) { return k.time < time; });
    if (at != keys.end() && at->time == key.time)
        *at = key;
    else
        keys.insert(at, key);
}

void Curve::SortKeys()
{
    // Stable, because two keys at one time form a jump: the first listed ends the segment before
    // it, the second starts the one after.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

bool Curve::IsSorted() const
{
    return std::is_sorted(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

} // namespace engine
