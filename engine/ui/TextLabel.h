#pragma once
// A UI text label, DejaVu Sans regular or bold. The text may carry rich-text
// tags (<b>, <color=#RRGGBB>, <size=N>; see TextLayout.h) when `richText` is
// on. Lines wrap at spaces inside the element's width when `wrap` is on;
// with `bestFit`, text too large for the element shrinks to the largest
// whole size, down to minFontSize, at which it fits with every word whole on
// its line (tag sizes scale with it); it never grows past fontSize.
// The layout is worked out again only when something it depends on changes.

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class TextLabel : public Graphic {
    ENGINE_OBJECT(TextLabel)
public:
    TextLabel() { color = Color::Black(); }

    void Populate(UiMesh& mesh, const Rect& rect, const Affine2& toScreen, const GraphicPass& pass) override;
    // Makes room for the text it was built with and measures the glyphs it
    // can show (see PrepareGlyphs), so that a label first shown (or changed)
    // in play lays out without allocating.
    void OnAfterDeserialize() override;
    // A template's label measures its glyphs when the template is loaded.
    void OnPreload() override;
    // Measures (and places in the atlas, drawn only when first read) the
    // glyphs of the text, in the styles it gives them, and the characters
    // numbers are written with (NUMBER_CHARACTERS) in the label's style, and
    // in bold too when rich text may ask for it.
    void PrepareGlyphs();
    // Measures the glyphs of `text` (tags read when `richText`), its
    // untagged characters in `style`: for a text a component will give a
    // label in play.
    static void PrepareGlyphs(std::string_view text, FontStyle style, bool richText);
    // Room for texts of `length` bytes, and at least a counter's worth, so
    // that a text given in play lays out without allocating.
    void Reserve(size_t length);
    // Digits, signs, separators, the exponent, currency and percent signs,
    // and the shorthand suffixes of large amounts (k, m, b, t): what the
    // counters and prices a label shows in play are written with.
    static constexpr const char* NUMBER_CHARACTERS = "0123456789+-.,:/%$ ekmbt";
    // The laid-out glyphs for a rectangle of `width` x `height` (what
    // Populate draws, relative to the rectangle's bottom left).
    const std::vector<GlyphQuad>& Layout(float width, float height);
    // The size of the text as last laid out.
    TextExtent Extent() const { return extent; }
    // The font size used after best fit, as last laid out.
    float FittedFontSize() const { return fontSize * fitScale; }

    std::string text;
    float fontSize = 36.0f; // in canvas units
    bool bold = false;      // the whole label in bold (<b> works either way)
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool richText = true;
    bool bestFit = false;
    int minFontSize = 10;
    float lineSpacing = 1.0f;

private:
    struct Key {
        float fontSize, width, height, lineSpacing;
        int minFontSize;
        TextAnchor alignment;
        bool bold, wrap, richText, bestFit;
        bool operator==(const Key&) const = default;
    };
    Key CurrentKey(float width, float height) const;

    std::string laidOutText;
    Key laidOutKey{};
    bool laidOut = false;
    std::vector<StyledChar> chars;
    std::vector<GlyphQuad> quads;
    TextExtent extent;
    float fitScale = 1.0f;
};

} // namespace engine
