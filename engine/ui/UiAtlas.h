#pragma once
// The UI's shared texture: a white block for plain rectangles, the built-in
// sprites (rounded panels, circles) and every glyph the text labels have
// asked for, packed in shelves into one RGBA image. White colour with the
// shape in alpha, so the vertex colour tints everything; glyphs hold a
// distance field in alpha (see Font). One process-wide atlas; the renderer
// uploads it again whenever `Revision()` moves on.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct AtlasRect {
    int x = 0, y = 0, w = 0, h = 0; // pixels, y down from the image's first row
};

// A sprite the atlas knows by name.
struct BuiltinSprite {
    AtlasRect rect;
    Vec4 border; // nine-slice border in sprite pixels: left, bottom, right, top
};

class UiAtlas {
public:
    static constexpr int SIZE = 1024;

    static UiAtlas& Get();

    const uint8_t* Pixels() const { return pixels.data(); }
    int Width() const { return SIZE; }
    int Height() const { return SIZE; }
    uint64_t Revision() const { return revision; }

    // A small block of opaque white, for plain coloured rectangles.
    AtlasRect White() const { return white; }
    // "UI/Rounded" (a rounded rectangle with a 24-pixel border), "UI/Circle";
    // null for any other name.
    const BuiltinSprite* FindBuiltin(std::string_view name) const;

    // Space for a w x h image (with a one-pixel gap); false when full.
    bool Allocate(int w, int h, AtlasRect& out);
    // Writes alpha values into a rectangle allocated before (RGB stays white).
    void WriteAlpha(const AtlasRect& r, const uint8_t* alpha, int pitch);
    // Texture coordinates (0..1) of a point of the image.
    Vec2 Uv(float x, float y) const { return {x / SIZE, y / SIZE}; }

private:
    UiAtlas();
    void AddShape(BuiltinSprite& sprite, int size, float radius);

    std::vector<uint8_t> pixels;
    uint64_t revision = 1;
    int shelfX = 0, shelfY = 0, shelfH = 0;
    AtlasRect white;
    BuiltinSprite rounded;
    BuiltinSprite circle;
};

} // namespace engine
