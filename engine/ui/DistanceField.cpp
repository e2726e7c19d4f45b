#include "engine/ui/DistanceField.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Far enough to lose against any real distance, finite so sums stay numbers.
constexpr float FAR = 1e20f;

// The signed distance from a pixel's centre to a straight edge that covers
// `a` (0..1) of the pixel, the edge's normal (gx, gy) pointing inside;
// > 0 when the centre is outside.
float EdgeDistance(float gx, float gy, float a)
{
    if (gx == 0.0f || gy == 0.0f)
        return 0.5f - a; // along a row or column: exact
    const float length = std::sqrt(gx * gx + gy * gy);
    gx = std::fabs(gx / length);
    gy = std::fabs(gy / length);
    if (gx < gy)
        std::swap(gx, gy);
    // Past the corners the edge cuts off a triangle; between them, a trapezoid.
    const float a1 = 0.5f * gy / gx;
    if (a < a1)
        return 0.5f * (gx + gy) - std::sqrt(2.0f * gx * gy * a);
    if (a < 1.0f - a1)
        return (0.5f - a) * gx;
    return -0.5f * (gx + gy) + std::sqrt(2.0f * gx * gy * (1.0f - a));
}

struct Scratch {
    std::vector<float> d, z;
    std::vector<int> v, from;
    explicit Scratch(int n)
        : d(static_cast<size_t>(n)), z(static_cast<size_t>(n) + 1), v(static_cast<size_t>(n)),
          from(static_cast<size_t>(n))
    {
    }
};

// One line of the lower envelope of parabolas: `f` (n values, `stride`
// apart) becomes the squared distance of each point to the nearest source,
// a source at r lying f[r] (squared) from its own edge; `s.from` gets the
// index of that source.
void Transform1d(float* f, int n, int stride, Scratch& s)
{
    s.v[0] = 0;
    s.z[0] = -FAR;
    s.z[1] = FAR;
    int k = 0;
    for (int q = 1; q < n; ++q) {
        const float fq = f[q * stride] + static_cast<float>(q) * static_cast<float>(q);
        const auto meet = [&](int r) {
            return (fq - (f[r * stride] + static_cast<float>(r) * static_cast<float>(r))) / static_cast<float>(2 * (q - r));
        };
        float at = meet(s.v[k]);
        while (at <= s.z[k]) {
            --k;
            at = meet(s.v[k]);
        }
        ++k;
        s.v[k] = q;
        s.z[k] = at;
        s.z[k + 1] = FAR;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (s.z[k + 1] < static_cast<float>(q))
            ++k;
        const int r = s.v[k];
        s.d[q] = static_cast<float>(q - r) * static_cast<float>(q - r) + f[r * stride];
        s.from[q] = r;
    }
    for (int q = 0; q < n; ++q)
        f[q * stride] = s.d[q];
}

} // namespace

void CoverageToDistanceField(const uint8_t* coverage, int w, int h, int pitch, int spread, uint8_t* out)
{
    if (w <= 0 || h <= 0)
        return;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    const auto at = [&](int x, int y) -> float {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0.0f;
        return static_cast<float>(coverage[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)]) /
               255.0f;
    };

    // The edge's points: one for each pixel the edge crosses (partly covered,
    // or a full pixel beside an empty one).
    std::vector<float> edgeX(count), edgeY(count), grid(count, FAR);
    bool anyEdge = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float a = at(x, y);
            bool crossed = a > 0.0f && a < 1.0f;
            if (!crossed && x > 0 && x + 1 < w && y > 0 && y + 1 < h) {
                const float other = 1.0f - a;
                crossed = at(x - 1, y) == other || at(x + 1, y) == other || at(x, y - 1) == other || at(x, y + 1) == other;
            }
            if (!crossed)
                continue;
            // The gradient points inside (y grows downwards in the image).
            const float gx = (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1)) -
                             (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1));
            const float gy = (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1)) -
                             (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1));
            const float length = std::sqrt(gx * gx + gy * gy);
            const float d = EdgeDistance(gx, gy, a);
            const float nx = length > 0 ? gx / length : 0.0f, ny = length > 0 ? gy / length : 0.0f;
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            edgeX[i] = static_cast<float>(x) + 0.5f + nx * d;
            edgeY[i] = static_cast<float>(y) + 0.5f + ny * d;
            grid[i] = d * d;
            anyEdge = true;
        }
    }
    if (!anyEdge) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = at(x, y) >= 0.5f ? 255 : 0;
        return;
    }

    // Each pixel's nearest edge point, by columns then rows.
    Scratch scratch(std::max(w, h));
    std::vector<int> rowOf(count), nearest(count);
    for (int x = 0; x < w; ++x) {
        Transform1d(grid.data() + x, h, w, scratch);
        for (int y = 0; y < h; ++y)
            rowOf[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = scratch.from[static_cast<size_t>(y)];
    }
    for (int y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w);
        Transform1d(grid.data() + row, w, 1, scratch);
        for (int x = 0; x < w; ++x) {
            const int c = scratch.from[static_cast<size_t>(x)];
            nearest[row + static_cast<size_t>(x)] = rowOf[row + static_cast<size_t>(c)] * w + c;
        }
    }

    // The distance to the nearest of the points found for the pixel and the
    // 24 around it (the transform ranks points by their pixels' centres, so
    // its own choice can be a little off).
    const float perPixel = 128.0f / static_cast<float>(std::max(spread, 1));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            float best = FAR;
            for (int j = std::max(y - 2, 0); j <= std::min(y + 2, h - 1); ++j)
                for (int i = std::max(x - 2, 0); i <= std::min(x + 2, w - 1); ++i) {
                    const size_t p = static_cast<size_t>(nearest[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)]);
                    const float dx = cx - edgeX[p], dy = cy - edgeY[p];
                    best = std::min(best, dx * dx + dy * dy);
                }
            const float d = at(x, y) >= 0.5f ? std::sqrt(best) : -std::sqrt(best);
            out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::clamp(std::lround(128.0f + d * perPixel), 0L, 255L));
        }
    }
}

} // namespace engine
