/*
 * Packs white shapes and glyph images into pages and fills in their alpha. Allocate hands out
 * rectangles left to right on shelves of the last page, and opens a new page when the shelves run
 * out. AllocateDeferred also records a draw callback, which runs when Pixels is read after the
 * image is wanted. All pixel writes to a rectangle end in WriteInto, which raises the page's
 * revision so that a changed page can be noticed.
 */
#include "engine/ui/UiAtlas.h"

#include <algorithm>
#include <cmath>

namespace engine {

UiAtlas& UiAtlas::Get()
{
    static UiAtlas atlas;
    return atlas;
}

UiAtlas::UiAtlas()
{
    // Must come first: Allocate places things on the last page and relies on there being one.
    AddPage();
    Allocate(4, 4, white);
    const uint8_t opaque[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    WriteAlpha(white, opaque, 4);
    // The sampled point of a plain rectangle sits in the block's middle, so
    // filtering never reaches its neighbours.
    white = {white.x + 1, white.y + 1, 2, 2, 0};
    AddShape(rounded, 64, 24.0f);
    // A radius of half the size leaves no straight edge, which makes the rounded rectangle a
    // circle.
    AddShape(circle, 64, 32.0f);
}

void UiAtlas::AddPage()
{
    Page page;
    page.pixels.assign(static_cast<size_t>(SIZE) * SIZE * 4, 0);
    for (size_t i = 0; i < page.pixels.size(); i += 4)
        page.pixels[i] = page.pixels[i + 1] = page.pixels[i + 2] = 255;
    pages.push_back(std::move(page));
    // The shelf position describes only the newest page, so space left on earlier pages is not
    // used again.
    shelfX = shelfY = shelfH = 0;
}

void UiAtlas::AddShape(BuiltinSprite& sprite, int size, float radius)
{
    Allocate(size, size, sprite.rect);
    std::vector<uint8_t> alpha(static_cast<size_t>(size) * size);
    const float half = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance to the rounded rectangle's edge, from the pixel's centre.
            const float px = std::fabs(static_cast<float>(x) + 0.5f - half) - (half - radius);
            const float py = std::fabs(static_cast<float>(y) + 0.5f - half) - (half - radius);
            const float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) + std::min(std::max(px, py), 0.0f);
            const float d = outside - radius;
            // Coverage falls from 1 to 0 across the pixel around the edge. With size 64 and radius
            // 24, pixel (0, 32) has d = -0.5 and is opaque, while the corner pixel (0, 0) has d of
            // about 9.2 and is clear.
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            alpha[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    }
    WriteAlpha(sprite.rect, alpha.data(), size);
    sprite.border = {radius, radius, radius, radius};
}

const BuiltinSprite* UiAtlas::FindBuiltin(std::string_view name) const
{
    if (name == "UI/Rounded")
        return &rounded;
    if (name == "UI/Circle")
        return &circle;
    return nullptr;
}

bool UiAtlas::Allocate(int w, int h, AtlasRect& out)
{
    if (w <= 0 || h <= 0 || w + 1 > SIZE || h + 1 > SIZE)
        return false;
    // The extra pixel is the gap to the neighbour. At shelfX 1000 a width of 30 needs 1031, over
    // 1024, so a new shelf starts below the tallest image of this one.
    if (shelfX + w + 1 > SIZE) {
        shelfY += shelfH;
        shelfX = 0;
        shelfH = 0;
    }
    if (shelfY + h + 1 > SIZE) {
        if (PageCount() >= MAX_PAGES)
            return false;
        AddPage();
    }
    out = {shelfX, shelfY, w, h, PageCount() - 1};
    shelfX += w + 1;
    shelfH = std::max(shelfH, h + 1);
    return true;
}

bool UiAtlas::AllocateDeferred(int w, int h, std::function<void(uint8_t* alpha)> draw, AtlasRect& out, bool wanted,
                               int* ticket)
{
    if (!Allocate(w, h, out))
        return false;
    // Looked up only after Allocate, which may add a page and so move the others in memory.
    Page& page = pages[static_cast<size_t>(out.page)];
    if (ticket)
        *ticket = static_cast<int>(page.deferred.size());
    // Stored as not wanted, so that Want does the counting and the revision change; it returns
    // early for an entry already marked. Entries are not removed, which keeps tickets valid as
    // indices.
    page.deferred.push_back({out, std::move(draw), false, false});
    if (wanted)
        Want(out, static_cast<int>(page.deferred.size()) - 1);
    return true;
}

const uint8_t* UiAtlas::Pixels(int page) const
{
    // Drawing raises the revision, so only a Revision read after this call matches the returned
    // bytes.
    DrawDeferred(page);
    return pages[static_cast<size_t>(page)].pixels.data();
}

void UiAtlas::DrawDeferred(int index) const
{
    if (pages[static_cast<size_t>(index)].waiting == 0)
        return;
    // Cleared before the loop, so that an image `draw` itself asks for is counted afresh and not
    // lost.
    pages[static_cast<size_t>(index)].waiting = 0;
    std::vector<uint8_t> alpha;
    // By index, the page looked up afresh: `draw` may have opened a page.
    for (size_t k = 0; k < pages[static_cast<size_t>(index)].deferred.size(); ++k) {
        Deferred& d = pages[static_cast<size_t>(index)].deferred[k];
        if (!d.wanted || d.drawn)
            continue;
        d.drawn = true;
        const AtlasRect rect = d.rect;
        // Moved out before the call, because `draw` may allocate on this page and leave `d`
        // dangling.
        const std::function<void(uint8_t*)> draw = std::move(d.draw);
        d.draw = nullptr;
        alpha.assign(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h), 0);
        draw(alpha.data());
        WriteInto(pages[static_cast<size_t>(index)], rect, alpha.data(), rect.w);
    }
}

void UiAtlas::WriteAlpha(const AtlasRect& r, const uint8_t* alpha, int pitch)
{
    WriteInto(pages[static_cast<size_t>(r.page)], r, alpha, pitch);
}

void UiAtlas::WriteInto(Page& page, const AtlasRect& r, const uint8_t* alpha, int pitch)
{
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            page.pixels[(static_cast<size_t>(r.y + y) * SIZE + static_cast<size_t>(r.x + x)) * 4 + 3] =
                alpha[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)];
    ++page.revision;
}

} // namespace engine
