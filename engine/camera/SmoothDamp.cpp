/*
 * Steps a value toward a target as a damped spring, with the velocity kept by the caller between
 * calls. The float and Vec3 versions follow the same steps: limit the offset, advance it with the
 * decay, then stop at the goal if the step would pass it.
 */
#include "engine/camera/SmoothDamp.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Keeps the division below finite: omega is at most 2 / 0.0001 = 20000.
constexpr float MIN_SMOOTH_TIME = 1e-4f;

// exp(-x) by its Padé-like polynomial: stable for large steps as well.
float Decay(float x) { return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x); }
} // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // Written as a negated comparison so that a NaN step also returns here and leaves the velocity
    // untouched.
    if (!(deltaTime > 0.0f))
        return current;
    smoothTime = std::max(MIN_SMOOTH_TIME, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = Decay(omega * deltaTime);
    const float goal = target;
    // Speed is capped through the offset that pulls: 10 units a second over 0.5 seconds lets at
    // most 5 units count.
    const float maxChange = maxSpeed * smoothTime;
    const float change = std::isinf(maxChange) ? current - target : Mathf::Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Never pass the goal: land on it and stop.
    if ((goal - current > 0.0f) == (result > goal)) {
        result = goal;
        velocity = 0.0f;
    }
    return result;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float deltaTime)
{
    if (!(deltaTime > 0.0f))
        return current;
    smoothTime = std::max(MIN_SMOOTH_TIME, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = Decay(omega * deltaTime);
    const Vec3 goal = target;
    Vec3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float length = change.Length();
    // Scaling the whole vector keeps its direction, which a clamp on each axis would bend.
    if (!std::isinf(maxChange) && length > maxChange && length > 0.0f)
        change = change * (maxChange / length);
    target = current - change;
    const Vec3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vec3 result = target + (change + temp) * decay;
    // A positive dot product means the result lies beyond the goal: going from 0 to 10, a result
    // of 11 gives 10 * 1.
    if (Vec3::Dot(goal - current, result - goal) > 0.0f) {
        result = goal;
        velocity = Vec3::Zero();
    }
    return result;
}

} // namespace engine
