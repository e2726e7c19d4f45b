/*
 * Packs colours for the vertex format and appends quads to the frame's mesh. Quads keep the order
 * they are added in, and neighbours with the same texture share a batch.
 */
#include "engine/ui/UiMesh.h"

#include <cmath>

namespace engine {

namespace {
uint32_t Channel(float v)
{
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    // Rounds to the nearest step: 0.5 gives 127.5 and so 128.
    return static_cast<uint32_t>(std::lround(v * 255.0f));
}
} // namespace

uint32_t PackColor(Color c)
{
    return Channel(c.r) | (Channel(c.g) << 8) | (Channel(c.b) << 16) | (Channel(c.a) << 24);
}

Color UnpackColor(uint32_t p)
{
    return {static_cast<float>(p & 255) / 255.0f, static_cast<float>((p >> 8) & 255) / 255.0f,
            static_cast<float>((p >> 16) & 255) / 255.0f, static_cast<float>((p >> 24) & 255) / 255.0f};
}

void UiMesh::AddQuad(int texture, const Vec2 corners[4], Vec2 uv0, Vec2 uv1, uint32_t color, float mode)
{
    // Must come before the vertices go in, while QuadCount() is still this quad's own index.
    // Textures 0, 0, 3, 0 make three batches, starting at quads 0, 2 and 3.
    if (batches.empty() || batches.back().texture != texture)
        batches.push_back({texture, QuadCount(), 0});
    batches.back().quadCount++;
    vertices.push_back({corners[0].x, corners[0].y, uv0.x, uv0.y, color, mode});
    vertices.push_back({corners[1].x, corners[1].y, uv0.x, uv1.y, color, mode});
    vertices.push_back({corners[2].x, corners[2].y, uv1.x, uv1.y, color, mode});
    vertices.push_back({corners[3].x, corners[3].y, uv1.x, uv0.y, color, mode});
}

} // namespace engine
