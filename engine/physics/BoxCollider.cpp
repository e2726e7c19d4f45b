/*
 * Exposes the collider's fields, adds it to the world's TriggerSystem on creation and computes its
 * oriented box. The one-argument WorldBox calls the header's inline overload, which falls back on
 * TurnedWorldBox for parented, turned or non-finite cases. Nothing is cached: each call reads the
 * transform afresh.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/TriggerSystem.h"

namespace engine {

ENGINE_DEFINE_TYPE(BoxCollider, Component)
{
    t.Field<&BoxCollider::center>("center");
    t.Field<&BoxCollider::size>("size");
    t.Field<&BoxCollider::isTrigger>("isTrigger");
}

OrientedBox BoxCollider::WorldBox() const
{
    OrientedBox box;
    Vec3 min, max;
    WorldBox(box, min, max);
    return box;
}

bool BoxCollider::TurnedWorldBox(OrientedBox& box, Vec3& min, Vec3& max) const
{
    const Transform& tr = GetObject().GetTransform();
    Quat rotation;
    Vec3 scale;
    if (!tr.Parent()) {
        rotation = tr.LocalRotation();
        scale = tr.LocalScale();
        box.center = tr.LocalPosition() + rotation * Vec3::Scale(scale, center);
    } else {
        rotation = tr.Rotation();
        scale = tr.LossyScale();
        box.center = tr.TransformPoint(center);
    }
    // The rotation's matrix columns: one conversion instead of three
    // quaternion-vector products.
    const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    // Needs a unit quaternion: a quarter turn about y (y = w = 0.7071) gives axes[0] = (0, 0, -1).
    box.axes[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
    box.axes[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    box.axes[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    // Overlaps needs extents that are not negative: size 2 at scale -3 gives 3.
    box.halfExtents = {std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                       std::fabs(size.z * scale.z) * 0.5f};
    box.Bounds(min, max);
    // An unturned child of a parent also ends here, so false does not prove the box is turned.
    return false;
}

void BoxCollider::OnCreate()
{
    // The system forgets the collider through OnComponentDestroyed.
    GetObject().GetWorld().System<TriggerSystem>().Add(*this);
}

} // namespace engine
