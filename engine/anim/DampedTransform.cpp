/*
 * Makes one object trail another by keeping a damped world placement between frames and moving it
 * part of the way to a rigid target each time. Evaluate binds on its first usable call, updates
 * the damped placement, adds the lean, then writes a weighted blend to the constrained transform.
 * RestoreRest undoes that write and marks the damping to start over.
 */
#include "engine/anim/DampedTransform.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

ENGINE_DEFINE_TYPE(DampedTransform, Component)
{
    t.Field<&DampedTransform::constrainedObject>("constrainedObject");
    t.Field<&DampedTransform::sourceObject>("sourceObject");
    t.Field<&DampedTransform::dampPosition>("dampPosition");
    t.Field<&DampedTransform::dampRotation>("dampRotation");
    t.Field<&DampedTransform::maintainAim>("maintainAim");
    t.Field<&DampedTransform::weight>("weight");
}

namespace {
// The shortest rotation that turns direction `from` onto `to`.
Quat FromTo(Vec3 from, Vec3 to)
{
    const Vec3 a = from.Normalized(), b = to.Normalized();
    const float d = Vec3::Dot(a, b);
    if (d >= 1.0f - 1e-6f)
        return Quat::Identity();
    // For opposite directions the cross product vanishes, so any perpendicular axis serves for the
    // half turn; Up replaces Right when a lies along Right.
    if (d <= -1.0f + 1e-6f) {
        Vec3 axis = Vec3::Cross(Vec3::Right(), a);
        if (axis.SqrLength() < 1e-6f)
            axis = Vec3::Cross(Vec3::Up(), a);
        return Quat::AngleAxis(180.0f, axis.Normalized());
    }
    const Vec3 c = Vec3::Cross(a, b);
    // Adding 1 to the cosine halves the angle once normalised: at 90 degrees the parts are 1 and
    // 1, then 0.707 each, a 45 degree half angle.
    return Quat(c.x, c.y, c.z, 1.0f + d).Normalized();
}

// Share of the gap closed in `deltaTime`, for a damping given per 1/60 s.
float Closing(float damp, float deltaTime)
{
    constexpr float REFERENCE_RATE = 60.0f;
    if (deltaTime <= 0.0f)
        return 0.0f;
    // The power makes steps compound equally: damp 0.5 over 1/30 s closes 1 - 0.5^2 = 0.75, the
    // same as two 1/60 s steps.
    return 1.0f - std::pow(Mathf::Clamp01(damp), deltaTime * REFERENCE_RATE);
}
} // namespace

void DampedTransform::Bind(Transform& source, Transform& constrained)
{
    offsetPosition = source.InverseTransformPoint(constrained.Position());
    offsetRotation = source.Rotation().Inverse() * constrained.Rotation();
    restLocalPosition = constrained.LocalPosition();
    restLocalRotation = constrained.LocalRotation();
    bound = true;
    fresh = true;
}

void DampedTransform::Evaluate(float deltaTime, float layerWeight)
{
    SceneObject* sourceObj = sourceObject.Get();
    SceneObject* constrainedObj = constrainedObject.Get();
    if (!sourceObj || !constrainedObj || sourceObj == constrainedObj) {
        if (!warned) {
            warned = true;
            Log::Warning(this, "needs a source and a different constrained object; it does nothing");
        }
        return;
    }
    Transform& source = sourceObj->GetTransform();
    Transform& constrained = constrainedObj->GetTransform();
    if (!bound)
        Bind(source, constrained);

    const Vec3 sourcePosition = source.Position();
    const Vec3 targetPosition = source.TransformPoint(offsetPosition);
    const Quat targetRotation = source.Rotation() * offsetRotation;
    // Starting with no gap keeps the object from swinging in from an outdated placement after
    // being enabled or restored.
    if (fresh) {
        dampedPosition = targetPosition;
        dampedRotation = targetRotation;
        fresh = false;
    }
    dampedPosition = Vec3::Lerp(dampedPosition, targetPosition, Closing(dampPosition, deltaTime));
    dampedRotation = Quat::Slerp(dampedRotation, targetRotation, Closing(dampRotation, deltaTime));

    Quat rotation = dampedRotation;
    if (maintainAim) {
        const Vec3 rigidArm = targetPosition - sourcePosition;
        const Vec3 laggingArm = dampedPosition - sourcePosition;
        // An arm of almost no length has no usable direction, so the lean is skipped.
        if (rigidArm.SqrLength() > 1e-8f && laggingArm.SqrLength() > 1e-8f)
            rotation = FromTo(rigidArm, laggingArm) * dampedRotation;
    }
    // The weight affects only what is written; the damped placement keeps its full lag, so
    // changing the weight does not disturb the motion.
    const float w = Mathf::Clamp01(weight * layerWeight);
    constrained.SetPositionAndRotation(Vec3::Lerp(targetPosition, dampedPosition, w),
                                       Quat::Slerp(targetRotation, rotation, w));
}

void DampedTransform::RestoreRest()
{
    fresh = true;
    // Before Bind has run there is no recorded rest pose to write back.
    if (!bound)
        return;
    if (SceneObject* constrainedObj = constrainedObject.Get()) {
        constrainedObj->GetTransform().SetLocalPosition(restLocalPosition);
        constrainedObj->GetTransform().SetLocalRotation(restLocalRotation);
    }
}

} // namespace engine
