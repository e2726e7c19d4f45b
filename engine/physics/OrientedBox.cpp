#include "engine/physics/OrientedBox.h"

#include <cmath>

namespace engine {

void OrientedBox::Bounds(Vec3& min, Vec3& max) const
{
    Vec3 extent;
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(axes[0][i]) * halfExtents.x + std::fabs(axes[1][i]) * halfExtents.y +
                    std::fabs(axes[2][i]) * halfExtents.z;
    min = center - extent;
    max = center + extent;
}

bool Overlaps(const OrientedBox& a, const OrientedBox& b)
{
    // Edge-pair axes of nearly parallel edges are nearly zero; the small
    // epsilon keeps them from reporting a false separation.
    constexpr float EPS = 1e-6f;
    const Vec3 d = b.center - a.center;
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Vec3::Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + EPS;
        }
    const float t[3] = {Vec3::Dot(d, a.axes[0]), Vec3::Dot(d, a.axes[1]), Vec3::Dot(d, a.axes[2])};
    const Vec3& ea = a.halfExtents;
    const Vec3& eb = b.halfExtents;

    for (int i = 0; i < 3; ++i) {
        const float ra = ea[i];
        const float rb = eb.x * absR[i][0] + eb.y * absR[i][1] + eb.z * absR[i][2];
        if (std::fabs(t[i]) > ra + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea.x * absR[0][j] + ea.y * absR[1][j] + ea.z * absR[2][j];
        const float rb = eb[j];
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > ra + rb)
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tl) > ra + rb)
                return false;
        }
    }
    return true;
}

} // namespace engine
