#pragma once

#include "engine/core/Math.h"

namespace engine {

// Where a sprite's pixels are (see UiSprites).
struct SpriteInfo {
    int texture = 0;   // 0 or less: a UI atlas page (UiAtlas::PageOf); otherwise an index into the file textures
    Vec2 uv0, uv1;     // bottom left, top right
    Vec2 pixelSize;    // the sprite's size in its own pixels
    Vec4 border;       // nine-slice border in sprite pixels: left, bottom, right, top
};

} // namespace engine
