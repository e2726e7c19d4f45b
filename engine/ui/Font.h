#pragma once
// The UI's two faces, DejaVu Sans regular and bold, read with FreeType.
// Glyphs are rendered once, as signed distance fields at BASE_SIZE pixels,
// into the UI atlas; every text size is drawn from them (scaled quads, the
// shader turns the distance back into a sharp edge). Metrics are the
// unhinted outline metrics, so they scale linearly with the size. A glyph's
// metrics and its place in the atlas come on first use (or ahead of it, see
// Prepare); its field is rendered only when its atlas page is next read
// (drawn) after a layout asked for it, so text that is laid out but never
// drawn (a headless run), or prepared but never shown, costs no rendering.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/ui/FontStyle.h"
#include "engine/ui/UiAtlas.h"

namespace engine {

struct Glyph {
    float advance = 0;     // BASE_SIZE pixels
    float left = 0, top = 0; // bitmap's top left from the pen on the baseline (y up)
    float width = 0, height = 0;
    AtlasRect rect;        // empty for glyphs with no ink (a space)
    uint32_t index = 0;    // the face's glyph index, for kerning
    int ticket = -1;       // its field's deferred drawing in the atlas
    bool shown = false;    // asked for by GetGlyph: its field is drawn when its page is read
};

class Font {
public:
    static constexpr float BASE_SIZE = 48.0f;
    // The distance a field spans outside and inside an edge, in BASE_SIZE pixels.
    static constexpr int SPREAD = 8;

    static Font& Get();
    ~Font();

    // False when the font files could not be read (text is then not drawn;
    // the reason was logged once).
    bool Available() const { return available; }
    // The glyph of `codepoint`, measured and placed on first use; the face's
    // missing glyph when it has none. Null only when no font is available.
    // Its field is drawn when its atlas page is next read.
    const Glyph* GetGlyph(FontStyle style, uint32_t codepoint);
    // Measures and places the glyph as GetGlyph does, without asking for its
    // field: for text that may be shown later (a hidden label), so that
    // laying it out then allocates nothing, and a glyph never shown is never
    // drawn.
    const Glyph* Prepare(FontStyle style, uint32_t codepoint);
    // How many glyphs have been measured so far, in both styles.
    size_t GlyphCount() const { return glyphs.size(); }
    // Kerning between two glyph indices, in BASE_SIZE pixels.
    float Kerning(FontStyle style, uint32_t left, uint32_t right) const;
    // Line metrics at BASE_SIZE pixels (y up: descender is negative).
    float Ascender() const { return ascender; }
    float Descender() const { return descender; }
    float LineHeight() const { return lineHeight; }

private:
    Font();
    // Fills `out` (w x h, the glyph's field) for the glyph `index` whose
    // outline's pixel box starts at (x0, y0), baseline y up.
    void RenderField(FontStyle style, uint32_t index, int x0, int y0, int w, int h, uint8_t* out);
    Glyph* Measure(FontStyle style, uint32_t codepoint);
    struct Faces;
    std::unique_ptr<Faces> faces;
    std::unordered_map<uint64_t, Glyph> glyphs;
    bool available = false;
    bool atlasFullLogged = false;
    float ascender = 0, descender = 0, lineHeight = 0;
};

} // namespace engine
