/*
 * Turns a label's text into glyph quads for the UI mesh and keeps them for later draws. Populate
 * asks Layout for the quads, and Layout returns the stored ones until the text or a value in the
 * Key differs; then it parses, picks a scale and lays out anew. The quads are relative to the
 * rectangle and carry only tag colours, so moving or fading a label costs no layout. Reserve and
 * PrepareGlyphs do the allocating and measuring ahead of the first draw.
 */
#include "engine/ui/TextLabel.h"

#include <algorithm>

#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace engine {

template <>
struct EnumInfo<TextAnchor> {
    // The numbers must follow TextAnchor's order, because LayoutText works out the column and the
    // row from them.
    static constexpr EnumEntry entries[] = {
        {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
        {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8},
    };
};

ENGINE_DEFINE_TYPE(TextLabel, Graphic)
{
    t.Field<&TextLabel::text>("text");
    t.Field<&TextLabel::fontSize>("fontSize");
    t.Field<&TextLabel::bold>("bold");
    t.Field<&TextLabel::alignment>("alignment");
    t.Field<&TextLabel::wrap>("wrap");
    t.Field<&TextLabel::richText>("richText");
    t.Field<&TextLabel::bestFit>("bestFit");
    t.Field<&TextLabel::minFontSize>("minFontSize");
    t.Field<&TextLabel::lineSpacing>("lineSpacing");
}

TextLabel::Key TextLabel::CurrentKey(float width, float height) const
{
    // Positional, so the order must match Key's members; a new setting that affects layout has to
    // join both, or stale quads are returned.
    return {fontSize, width, height, lineSpacing, minFontSize, alignment, bold, wrap, richText, bestFit};
}

void TextLabel::Reserve(size_t length)
{
    // A character or a glyph per byte at most.
    const size_t room = std::max<size_t>(length, 24);
    // The three buffers grow together, so the capacity of one answers for all.
    if (chars.capacity() >= room)
        return;
    chars.reserve(room);
    quads.reserve(room);
    laidOutText.reserve(room);
}

void TextLabel::OnAfterDeserialize()
{
    Graphic::OnAfterDeserialize();
    Reserve(text.size());
    PrepareGlyphs();
}

void TextLabel::OnPreload() { PrepareGlyphs(); }

void TextLabel::PrepareGlyphs(std::string_view shown, FontStyle style, bool rich)
{
    Font& font = Font::Get();
    if (!font.Available())
        return;
    std::vector<StyledChar> styled;
    // Colour and size are placeholders here: only style and codepoint reach Prepare.
    ParseRichText(shown, rich, Color::White(), 1.0f, style == FontStyle::Bold, styled);
    for (const StyledChar& c : styled)
        if (c.codepoint != '\n')
            font.Prepare(c.style, c.codepoint);
}

void TextLabel::PrepareGlyphs()
{
    const FontStyle own = bold ? FontStyle::Bold : FontStyle::Regular;
    PrepareGlyphs(text, own, richText);
    PrepareGlyphs(NUMBER_CHARACTERS, own, false);
    // Rich text may set a number in bold (the coin counter does).
    if (richText && !bold)
        PrepareGlyphs(NUMBER_CHARACTERS, FontStyle::Bold, false);
}

const std::vector<GlyphQuad>& TextLabel::Layout(float width, float height)
{
    const Key key = CurrentKey(width, height);
    if (laidOut && key == laidOutKey && text == laidOutText)
        return quads;
    laidOut = true;
    laidOutKey = key;
    // Grown once to the text's length, not step by step while it fills.
    Reserve(text.size());
    laidOutText = text;
    // Untagged characters take the label's colour when drawn, so a colour
    // change (a tween) never lays the text out again.
    ParseRichText(text, richText, Color::White(), fontSize, bold, chars);
    TextLayoutSettings settings;
    settings.width = width;
    settings.height = height;
    settings.alignment = alignment;
    settings.wrap = wrap;
    settings.lineSpacing = lineSpacing;
    fitScale = bestFit ? BestFitScale(chars, fontSize, minFontSize, settings) : 1.0f;
    extent = LayoutText(chars, fitScale, fontSize, settings, &quads);
    return quads;
}

void TextLabel::Populate(UiMesh& mesh, const Rect& r, const Affine2& m, const GraphicPass& pass)
{
    const Color own = DrawnColor(pass.alpha);
    // A shadow pass goes on even when the label is transparent, since without useAlpha its
    // strength does not depend on the label's alpha.
    if (own.a <= 0.0f && !pass.shadow)
        return;
    const std::vector<GlyphQuad>& glyphs = Layout(r.width, r.height);
    const float ox = r.x + pass.offset.x;
    const float oy = r.y + pass.offset.y;
    // Glyphs in the label's own colour share one packed colour.
    const auto finish = [&](Color c) {
        // A shadow keeps only the glyph's alpha, not its hue: shadow alpha 0.5 over a glyph at 0.4
        // gives 0.2 with useAlpha, and 0.5 without it when the pass alpha is 1.
        if (pass.shadow)
            c = {pass.shadowColor.r, pass.shadowColor.g, pass.shadowColor.b,
                 pass.shadowColor.a * (pass.useAlpha ? c.a : pass.alpha)};
        return c;
    };
    const Color plain = finish(own);
    const uint32_t plainPacked = PackColor(plain);
    for (const GlyphQuad& q : glyphs) {
        uint32_t packed = plainPacked;
        if (q.tinted) {
            const Color c = finish({q.color.r * stateTint.r, q.color.g * stateTint.g, q.color.b * stateTint.b,
                                    q.color.a * own.a});
            if (c.a <= 0.0f)
                continue;
            packed = PackColor(c);
        } else if (plain.a <= 0.0f) {
            continue;
        }
        // The pass offset is already in ox and oy, so it turns and scales with the label. Corners
        // run bottom left, top left, top right, bottom right, and the texture coordinates must
        // match that order.
        const Vec2 corners[4] = {m.Apply({ox + q.x0, oy + q.y0}), m.Apply({ox + q.x0, oy + q.y1}),
                                 m.Apply({ox + q.x1, oy + q.y1}), m.Apply({ox + q.x1, oy + q.y0})};
        mesh.AddQuad(q.texture, corners, {q.u0, q.v0}, {q.u1, q.v1}, packed, 1.0f);
    }
}

} // namespace engine
