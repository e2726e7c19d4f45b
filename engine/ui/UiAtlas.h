#pragma once
// The UI's shared textures: a white block for plain rectangles, the built-in
// sprites (rounded panels, circles) and every glyph the text labels have
// asked for, packed in shelves into RGBA pages of SIZE x SIZE. White colour
// with the shape in alpha, so the vertex colour tints everything; glyphs hold
// a distance field in alpha (see Font). When a page is full the atlas opens
// another (up to MAX_PAGES), so text never loses glyphs however many sizes
// and scripts it shows; what is on a page never moves. Space can be taken
// now and drawn later (glyphs are laid out long before, or without, ever
// being drawn): such an image is drawn the first time its page's pixels are
// read once it is wanted (space may be taken for an image that is never
// shown, and then it is never drawn). One process-wide atlas; the renderer uploads a page again whenever
// its `Revision` moves on.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct AtlasRect {
    int x = 0, y = 0, w = 0, h = 0; // pixels, y down from the page's first row
    int page = 0;
};

// A sprite the atlas knows by name.
struct BuiltinSprite {
    AtlasRect rect;
    Vec4 border; // nine-slice border in sprite pixels: left, bottom, right, top
};

class UiAtlas {
public:
    static constexpr int SIZE = 1024;
    static constexpr int MAX_PAGES = 8;

    static UiAtlas& Get();

    int PageCount() const { return static_cast<int>(pages.size()); }
    // The page's pixels, with every image still waiting on it drawn first.
    const uint8_t* Pixels(int page = 0) const;
    int Width() const { return SIZE; }
    int Height() const { return SIZE; }
    uint64_t Revision(int page = 0) const { return pages[static_cast<size_t>(page)].revision; }

    // The UI mesh's texture number of a page: 0 for the first, -page after
    // it (file sprites count up from 1, see UiSprites).
    static int TextureOf(int page) { return -page; }
    // The page of a texture number; -1 when it is not an atlas page.
    static int PageOf(int texture) { return texture <= 0 && -texture < MAX_PAGES ? -texture : -1; }

    // A small block of opaque white, for plain coloured rectangles.
    AtlasRect White() const { return white; }
    // "UI/Rounded" (a rounded rectangle with a 24-pixel border), "UI/Circle";
    // null for any other name.
    const BuiltinSprite* FindBuiltin(std::string_view name) const;

    // Space for a w x h image (with a one-pixel gap), on a new page when the
    // current one is full; false only when it can never fit or every page is used.
    bool Allocate(int w, int h, AtlasRect& out);
    // Space as Allocate gives it, for an image `draw` makes later: it fills
    // w x h alpha bytes (rows w apart, zeroed before) the first time the
    // page's pixels are read once the image is wanted: at once, or, with
    // `wanted` false, after Want(out, *ticket) (space taken for an image that
    // may never be shown costs no drawing).
    bool AllocateDeferred(int w, int h, std::function<void(uint8_t* alpha)> draw, AtlasRect& out, bool wanted = true,
                          int* ticket = nullptr);
    // The image of a deferred allocation is wanted after all; cheap, and it
    // allocates nothing, when it was wanted already.
    void Want(const AtlasRect& r, int ticket)
    {
        Page& page = pages[static_cast<size_t>(r.page)];
        Deferred& d = page.deferred[static_cast<size_t>(ticket)];
        if (d.wanted)
            return;
        d.wanted = true;
        ++page.waiting;
        ++page.revision;
    }
    // Writes alpha values into a rectangle allocated before (RGB stays white).
    void WriteAlpha(const AtlasRect& r, const uint8_t* alpha, int pitch);
    // Texture coordinates (0..1) of a point of a page.
    Vec2 Uv(float x, float y) const { return {x / SIZE, y / SIZE}; }

private:
    struct Deferred {
        AtlasRect rect;
        std::function<void(uint8_t* alpha)> draw; // emptied once drawn
        bool wanted = false;
        bool drawn = false;
    };
    struct Page {
        std::vector<uint8_t> pixels;
        uint64_t revision = 1;
        std::vector<Deferred> deferred; // every deferred allocation, by ticket
        int waiting = 0;                // wanted and not drawn yet
    };
    UiAtlas();
    void AddPage();
    void AddShape(BuiltinSprite& sprite, int size, float radius);
    void DrawDeferred(int page) const;
    static void WriteInto(Page& page, const AtlasRect& r, const uint8_t* alpha, int pitch);

    // Mutable: reading a page draws what waits on it, which changes no
    // pixel anyone has seen.
    mutable std::vector<Page> pages;
    int shelfX = 0, shelfY = 0, shelfH = 0; // on the last page
    AtlasRect white;
    BuiltinSprite rounded;
    BuiltinSprite circle;
};

} // namespace engine
