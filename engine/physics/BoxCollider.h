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

    void OnCreate() override;

    Vec3 center;                      // local space
    Vec3 size = Vec3::One();          // local space; negative components count as positive
    bool isTrigger = false;           // a volume that reports what enters it
};

} // namespace engine
