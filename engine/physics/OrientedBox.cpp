#include "engine/physics/OrientedBox.h"

#include <cmath>

namespace engine {

void OrientedBox::Bounds(Vec3& min, Vec3& max) const
{
    const Vec3& h = halfExtents;
    const Vec3 extent{std::fabs(axes[0].x) * h.x + std::fabs(axes[1].x) * h.y + std::fabs(axes[2].x) * h.z,
                      std::fabs(axes[0].y) * h.x + std::fabs(axes[1].y) * h.y + std::fabs(axes[2].y) * h.z,
                      std::fabs(axes[0].z) * h.x + std::fabs(axes[1].z) * h.y + std::fabs(axes[2].z) * h.z};
    min = center - extent;
    max = center + extent;
}

namespace {
// The separating-axis tests of two boxes, each with fixed indices, so that
// they all inline into straight code: this runs for every candidate pair of
// every step.
struct Separation {
    float ea[3], eb[3], r[3][3], absR[3][3], t[3];

    // Separated along a's axis I, b's axis J, or the cross product of both.
    template <int I>
    bool AlongA() const
    {
        const float ra = ea[I];
        const float rb = eb[0] * absR[I][0] + eb[1] * absR[I][1] + eb[2] * absR[I][2];
        return std::fabs(t[I]) > ra + rb;
    }
    template <int J>
    bool AlongB() const
    {
        const float ra = ea[0] * absR[0][J] + ea[1] * absR[1][J] + ea[2] * absR[2][J];
        const float rb = eb[J];
        const float tj = t[0] * r[0][J] + t[1] * r[1][J] + t[2] * r[2][J];
        return std::fabs(tj) > ra + rb;
    }
    template <int I, int J>
    bool AlongEdges() const
    {
        constexpr int I1 = (I + 1) % 3, I2 = (I + 2) % 3;
        constexpr int J1 = (J + 1) % 3, J2 = (J + 2) % 3;
        const float ra = ea[I1] * absR[I2][J] + ea[I2] * absR[I1][J];
        const float rb = eb[J1] * absR[I][J2] + eb[J2] * absR[I][J1];
        const float tl = t[I2] * r[I1][J] - t[I1] * r[I2][J];
        return std::fabs(tl) > ra + rb;
    }
};
} // namespace

bool Overlaps(const OrientedBox& a, const OrientedBox& b)
{
    // Edge-pair axes of nearly parallel edges are nearly zero; the small
    // epsilon keeps them from reporting a false separation.
    constexpr float EPS = 1e-6f;
    Separation s;
    const Vec3 d = b.center - a.center;
    s.ea[0] = a.halfExtents.x;
    s.ea[1] = a.halfExtents.y;
    s.ea[2] = a.halfExtents.z;
    s.eb[0] = b.halfExtents.x;
    s.eb[1] = b.halfExtents.y;
    s.eb[2] = b.halfExtents.z;
    for (int i = 0; i < 3; ++i) {
        s.t[i] = Vec3::Dot(d, a.axes[i]);
        for (int j = 0; j < 3; ++j) {
            s.r[i][j] = Vec3::Dot(a.axes[i], b.axes[j]);
            s.absR[i][j] = std::fabs(s.r[i][j]) + EPS;
        }
    }
    return !(s.AlongA<0>() || s.AlongA<1>() || s.AlongA<2>() || s.AlongB<0>() || s.AlongB<1>() || s.AlongB<2>() ||
             s.AlongEdges<0, 0>() || s.AlongEdges<0, 1>() || s.AlongEdges<0, 2>() || s.AlongEdges<1, 0>() ||
             s.AlongEdges<1, 1>() || s.AlongEdges<1, 2>() || s.AlongEdges<2, 0>() || s.AlongEdges<2, 1>() ||
             s.AlongEdges<2, 2>());
}

} // namespace engine
