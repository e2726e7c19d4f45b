#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <string>

#include "engine/core/Log.h"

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
    if (FT_Init_FreeType(&faces->library) != 0) {
        Log::Error("Text: FreeType could not start; no text is drawn");
        return;
    }
    FT_Int spread = SPREAD;
    FT_Property_Set(faces->library, "sdf", "spread", &spread);
    for (int i = 0; i < 2; ++i) {
        if (FT_New_Face(faces->library, FACE_FILES[i], 0, &faces->face[i]) != 0) {
            Log::Error("Text: cannot read the font {} (the fonts-dejavu-core package); no text is drawn",
                       FACE_FILES[i]);
            return;
        }
        FT_Set_Pixel_Sizes(faces->face[i], 0, static_cast<FT_UInt>(BASE_SIZE));
        faces->kerning[i] = FT_HAS_KERNING(faces->face[i]);
    }
    const FT_Size_Metrics& m = faces->face[0]->size->metrics;
    ascender = static_cast<float>(m.ascender) / 64.0f;
    descender = static_cast<float>(m.descender) / 64.0f;
    lineHeight = static_cast<float>(m.height) / 64.0f;
    available = true;
}

Font::~Font()
{
    for (FT_Face f : faces->face)
        if (f)
            FT_Done_Face(f);
    if (faces->library)
        FT_Done_FreeType(faces->library);
}

const Glyph* Font::GetGlyph(FontStyle style, uint32_t codepoint)
{
    if (!available)
        return nullptr;
    const uint64_t key = (static_cast<uint64_t>(style) << 32) | codepoint;
    if (auto it = glyphs.find(key); it != glyphs.end())
        return &it->second;

    FT_Face face = faces->face[static_cast<int>(style)];
    Glyph g;
    g.index = FT_Get_Char_Index(face, codepoint);
    if (FT_Load_Glyph(face, g.index, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) == 0) {
        FT_GlyphSlot slot = face->glyph;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        if (slot->outline.n_points > 0 && FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) == 0) {
            const FT_Bitmap& b = slot->bitmap;
            AtlasRect r;
            if (UiAtlas::Get().Allocate(static_cast<int>(b.width), static_cast<int>(b.rows), r)) {
                UiAtlas::Get().WriteAlpha(r, b.buffer, b.pitch);
                g.rect = r;
                g.left = static_cast<float>(slot->bitmap_left);
                g.top = static_cast<float>(slot->bitmap_top);
                g.width = static_cast<float>(b.width);
                g.height = static_cast<float>(b.rows);
            } else if (!atlasFullLogged) {
                atlasFullLogged = true;
                Log::Warning("Text: every page of the UI atlas is full; some glyphs are not drawn");
            }
        }
    }
    return &glyphs.emplace(key, g).first->second;
}

float Font::Kerning(FontStyle style, uint32_t left, uint32_t right) const
{
    const int i = static_cast<int>(style);
    if (!available || !faces->kerning[i] || left == 0 || right == 0)
        return 0.0f;
    FT_Vector k{};
    if (FT_Get_Kerning(faces->face[i], left, right, FT_KERNING_UNFITTED, &k) != 0)
        return 0.0f;
    return static_cast<float>(k.x) / 64.0f;
}

} // namespace engine
