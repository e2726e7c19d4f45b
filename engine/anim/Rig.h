#pragma once
// A group of constraints: every enabled DampedTransform on this object and
// its active children, evaluated in hierarchy order (depth first, so a chain
// built from its root outwards settles in one frame). A rig acts only as a
// layer of a RigBuilder.

#include <vector>

#include "engine/core/Component.h"

namespace engine {

class DampedTransform;

class Rig : public Component {
    ENGINE_OBJECT(Rig)
public:
    // Appends the constraints this rig drives now.
    void CollectConstraints(std::vector<DampedTransform*>& out) const;

    float weight = 1.0f; // 0..1, multiplies every constraint's weight
};

} // namespace engine
