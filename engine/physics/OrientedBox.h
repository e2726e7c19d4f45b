#pragma once
// A box in world space: a centre, three unit axes and the half extents along
// them. Pure maths, so the overlap rule can be tested without a scene.

#include "engine/core/Math.h"

namespace engine {

struct OrientedBox {
    Vec3 center;
    Vec3 axes[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()}; // unit, orthogonal
    Vec3 halfExtents;                                            // never negative

    // The smallest world-axis-aligned box that holds this one.
    void Bounds(Vec3& min, Vec3& max) const;
};

// Closed boxes: boxes that only touch along a face, an edge or a corner
// overlap. Separating-axis test over the 15 candidate axes.
bool Overlaps(const OrientedBox& a, const OrientedBox& b);

} // namespace engine
