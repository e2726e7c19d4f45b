/*
 * Loads the two faces, caches glyph metrics and atlas places, and renders distance fields on
 * demand. GetGlyph and Prepare both go through Measure, which on a cache miss loads the outline
 * and reserves an atlas rectangle with a drawing callback; GetGlyph then also passes the ticket to
 * Want. The callback runs RenderField, which turns the outline into coverage and the coverage into
 * a field. A face has one glyph slot that each load overwrites, so Measure and RenderField each
 * load the glyph they need.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/DistanceField.h"

namespace engine {

namespace {
constexpr const char* FACE_FILES[2] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
} // namespace

struct Font::Faces {
    FT_Library library = nullptr;
    FT_Face face[2] = {nullptr, nullptr};
    bool kerning[2] = {false, false};
};

Font& Font::Get()
{
    static Font font;
    return font;
}

Font::Font() : faces(std::make_unique<Faces>())
{
    // On either failure below, `available` stays false, so Measure returns null and Kerning
    // returns 0 without touching a face.
    if (FT_Init_FreeType(&faces->library) != 0) {
        Log::Error("Text: FreeType could not start; no text is drawn");
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (FT_New_Face(faces->library, FACE_FILES[i], 0, &faces->face[i]) != 0) {
            Log::Error("Text: cannot read the font {} (the fonts-dejavu-core package); no text is drawn",
                       FACE_FILES[i]);
            return;
        }
        FT_Set_Pixel_Sizes(faces->face[i], 0, static_cast<FT_UInt>(BASE_SIZE));
        faces->kerning[i] = FT_HAS_KERNING(faces->face[i]);
    }
    // FreeType gives these in 1/64 pixel, so 2880 becomes 45. The regular face's line metrics
    // serve both styles.
    const FT_Size_Metrics& m = faces->face[0]->size->metrics;
    ascender = static_cast<float>(m.ascender) / 64.0f;
    descender = static_cast<float>(m.descender) / 64.0f;
    lineHeight = static_cast<float>(m.height) / 64.0f;
    available = true;
}

Font::~Font()
{
    // Faces belong to the library, so they go first; a constructor that stopped early leaves null
    // entries to skip.
    for (FT_Face f : faces->face)
        if (f)
            FT_Done_Face(f);
    if (faces->library)
        FT_Done_FreeType(faces->library);
}

const Glyph* Font::GetGlyph(FontStyle style, uint32_t codepoint)
{
    Glyph* g = Measure(style, codepoint);
    // The field is requested once per glyph, even if Prepare measured it earlier. A glyph without
    // an atlas place keeps ticket -1 and requests nothing.
    if (g && !g->shown) {
        g->shown = true;
        if (g->ticket >= 0)
            UiAtlas::Get().Want(g->rect, g->ticket);
    }
    return g;
}

const Glyph* Font::Prepare(FontStyle style, uint32_t codepoint) { return Measure(style, codepoint); }

Glyph* Font::Measure(FontStyle style, uint32_t codepoint)
{
    if (!available)
        return nullptr;
    // The style sits above the 32 codepoint bits, so styles never share a key: bold 'A' (65) gives
    // 2^32 + 65.
    const uint64_t key = (static_cast<uint64_t>(style) << 32) | codepoint;
    if (auto it = glyphs.find(key); it != glyphs.end())
        return &it->second;

    FT_Face face = faces->face[static_cast<int>(style)];
    Glyph g;
    g.index = FT_Get_Char_Index(face, codepoint);
    if (FT_Load_Glyph(face, g.index, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) == 0) {
        FT_GlyphSlot slot = face->glyph;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
            // The outline's box on whole pixels, with the field's spread around it.
            FT_BBox box;
            FT_Outline_Get_CBox(&slot->outline, &box);
            // Rounding outwards keeps the whole outline inside. With xMin -70 and xMax 1500 (1/64
            // pixel), x0 is -2 - 8 = -10 and x1 is 24 + 8 = 32, so w is 42.
            const int x0 = static_cast<int>(std::floor(static_cast<double>(box.xMin) / 64.0)) - SPREAD;
            const int y0 = static_cast<int>(std::floor(static_cast<double>(box.yMin) / 64.0)) - SPREAD;
            const int x1 = static_cast<int>(std::ceil(static_cast<double>(box.xMax) / 64.0)) + SPREAD;
            const int y1 = static_cast<int>(std::ceil(static_cast<double>(box.yMax) / 64.0)) + SPREAD;
            const int w = x1 - x0, h = y1 - y0;
            AtlasRect r;
            const uint32_t index = g.index;
            // The callback may run long after this call, so it captures the index and box by value
            // rather than anything in the glyph slot.
            if (UiAtlas::Get().AllocateDeferred(
                    w, h, [this, style, index, x0, y0, w, h](uint8_t* out) { RenderField(style, index, x0, y0, w, h, out); },
                    r, false, &g.ticket)) {
                g.rect = r;
                g.left = static_cast<float>(x0);
                g.top = static_cast<float>(y1);
                g.width = static_cast<float>(w);
                g.height = static_cast<float>(h);
            } else if (!atlasFullLogged) {
                atlasFullLogged = true;
                Log::Warning("Text: every page of the UI atlas is full; some glyphs are not drawn");
            }
        }
    }
    // Stored even when loading or placing failed, so that glyph is not tried again. Map elements
    // stay put when the table grows, so returned pointers remain valid.
    return &glyphs.emplace(key, g).first->second;
}

void Font::RenderField(FontStyle style, uint32_t index, int x0, int y0, int w, int h, uint8_t* out)
{
    FT_Face face = faces->face[static_cast<int>(style)];
    // Same load flags as Measure, so the outline fits the box computed there.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    // The coverage of the outline moved so the box's corner is the bitmap's
    // bottom left; the first row of the bitmap is its top.
    FT_Outline& outline = face->glyph->outline;
    // Outline units are 1/64 pixel: an x0 of -10 shifts the outline right by 640, its spread
    // margin included.
    FT_Outline_Translate(&outline, -static_cast<FT_Pos>(x0) * 64, -static_cast<FT_Pos>(y0) * 64);
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    FT_Bitmap bitmap{};
    bitmap.width = static_cast<unsigned>(w);
    bitmap.rows = static_cast<unsigned>(h);
    bitmap.pitch = w;
    bitmap.buffer = coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (FT_Outline_Get_Bitmap(faces->library, &outline, &bitmap) != 0)
        return;
    CoverageToDistanceField(coverage.data(), w, h, w, SPREAD, out);
}

float Font::Kerning(FontStyle style, uint32_t left, uint32_t right) const
{
    const int i = static_cast<int>(style);
    // Takes glyph indices, not codepoints; index 0 is the missing glyph and gets no kerning.
    if (!available || !faces->kerning[i] || left == 0 || right == 0)
        return 0.0f;
    FT_Vector k{};
    // Unfitted kerning is not rounded to whole pixels, so it scales with the text size like the
    // advances.
    if (FT_Get_Kerning(faces->face[i], left, right, FT_KERNING_UNFITTED, &k) != 0)
        return 0.0f;
    return static_cast<float>(k.x) / 64.0f;
}

} // namespace engine
