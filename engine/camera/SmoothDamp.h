#pragma once
// Critically damped smoothing toward a moving target: the value approaches
// the target as fast as it can without overshooting, carrying its velocity
// from one call to the next (keep `velocity` with the value, start it at
// zero). `smoothTime` is roughly the time to reach the target; the speed is
// capped at `maxSpeed` (pass infinity for no cap). Uses the usual
// exponential approximation of the spring, exact enough for any frame time.
//
// A step of no time (`deltaTime` <= 0) changes nothing, and a `smoothTime`
// at or below zero reaches the target in that step.

#include "engine/core/Math.h"

namespace engine {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float deltaTime);

} // namespace engine
