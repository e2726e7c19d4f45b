#pragma once
// A box-shaped volume on a scene object. Only trigger volumes exist in this
// engine: a pair of overlapping colliders of which at least one is a trigger
// gets the enter, stay and leave hooks (see TriggerSystem); two solid
// colliders never react to each other.
//
// Placement: the box is `size` wide around `center`, both in the object's
// local space. In the world it is an oriented box: its centre is the local
// centre carried through the object's full transform, its axes follow the
// object's world rotation, and its extents are `size` times the object's
// lossy scale (the skew that a rotated parent with uneven scale gives is
// ignored, as everywhere else in the engine). So a zone turned by 90 degrees
// turns its volume with it.
//
// A collider takes part while it is enabled, its object is active in the
// hierarchy and its first frame has run. The enabled flag is the component's
// own (`SetEnabled`).

#include <cmath>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/OrientedBox.h"

namespace engine {

class BoxCollider : public Component {
    ENGINE_OBJECT(BoxCollider)
public:
    bool IsTrigger() const { return isTrigger; }
    // The box as it stands in the world now.
    OrientedBox WorldBox() const;
    // The same, and its world bounds (see OrientedBox::Bounds), at once.
    // True when the box's axes are exactly the world's.
    bool WorldBox(OrientedBox& box, Vec3& min, Vec3& max) const;

    void OnCreate() override;

    Vec3 center;                      // local space
    Vec3 size = Vec3::One();          // local space; negative components count as positive
    bool isTrigger = false;           // a volume that reports what enters it

private:
    friend class TriggerSystem;
    bool TurnedWorldBox(OrientedBox& box, Vec3& min, Vec3& max) const;
    static constexpr uint32_t NO_PROXY = UINT32_MAX;
    uint32_t proxy = NO_PROXY; // the trigger system's record of this collider
};

// This runs for every collider in every physics step, so an object at the
// root, not turned (the usual collider), takes a short way with the very
// values of the long one: turning by the unit quaternion and bounding along
// the world's own axes change no finite value (at most the sign of a zero,
// which no comparison sees).
inline bool BoxCollider::WorldBox(OrientedBox& box, Vec3& min, Vec3& max) const
{
    const Transform& tr = GetObject().GetTransform();
    if (!tr.Parent()) {
        const Quat q = tr.LocalRotation();
        const Vec3 scale = tr.LocalScale();
        const Vec3 local = Vec3::Scale(scale, center);
        const Vec3 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                        std::fabs(size.z * scale.z) * 0.5f};
        if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1 && std::isfinite(local.x) && std::isfinite(local.y) &&
            std::isfinite(local.z) && std::isfinite(half.x) && std::isfinite(half.y) && std::isfinite(half.z)) {
            box.center = tr.LocalPosition() + local;
            box.axes[0] = Vec3::Right();
            box.axes[1] = Vec3::Up();
            box.axes[2] = Vec3::Forward();
            box.halfExtents = half;
            min = box.center - half;
            max = box.center + half;
            return true;
        }
    }
    return TurnedWorldBox(box, min, max);
}

} // namespace engine
