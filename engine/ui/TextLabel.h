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
    // Makes room for the text it was built with, so that a label first shown
    // (or changed) in play lays out without allocating.
    void OnAfterDeserialize() override;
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
    // Room for texts of `length` bytes, and at least a counter's worth.
    void Reserve(size_t length);

    std::string laidOutText;
    Key laidOutKey{};
    bool laidOut = false;
    std::vector<StyledChar> chars;
    std::vector<GlyphQuad> quads;
    TextExtent extent;
    float fitScale = 1.0f;
};

} // namespace engine
