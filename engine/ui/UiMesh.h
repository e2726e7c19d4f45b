#pragma once
// The UI's geometry for one frame: quads in screen pixels, in drawing order,
// cut into batches that share a texture. Built by the UI layout, drawn by
// the UI renderer; the buffers keep their memory from frame to frame.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct UiVertex {
    float x, y; // screen pixels, (0, 0) bottom left
    float u, v;
    uint32_t color; // RGBA8, red in the lowest byte
    float mode;     // 0: texture alpha as is; 1: a distance field (text)
};

struct UiBatch {
    int texture = 0;        // 0 or less: a UI atlas page (UiAtlas::PageOf); otherwise a sprite texture (UiSprites)
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
};

uint32_t PackColor(Color c);
Color UnpackColor(uint32_t packed);

class UiMesh {
public:
    void Clear()
    {
        vertices.clear();
        batches.clear();
    }
    // corners: bottom left, top left, top right, bottom right; uv0 at the
    // bottom left, uv1 at the top right.
    void AddQuad(int texture, const Vec2 corners[4], Vec2 uv0, Vec2 uv1, uint32_t color, float mode);
    uint32_t QuadCount() const { return static_cast<uint32_t>(vertices.size() / 4); }

    std::vector<UiVertex> vertices; // four per quad
    std::vector<UiBatch> batches;
};

} // namespace engine
