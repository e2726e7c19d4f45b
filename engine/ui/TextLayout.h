#pragma once
// Text as the labels draw it: rich-text tags read into styled characters,
// then laid out in lines inside a rectangle.
//
// Tags: <b>...</b>, <color=#RRGGBB>...</color> (also #RRGGBBAA),
// <size=N>...</size> (N in canvas units). Tags nest; a closing tag ends the
// innermost one of its kind. Anything that is not a well-formed tag is shown
// as written.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/FontStyle.h"

namespace engine {

enum class TextAnchor : int {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

struct StyledChar {
    uint32_t codepoint = 0;
    Color color;
    float size = 0;  // canvas units
    FontStyle style = FontStyle::Regular;
    bool tinted = false; // inside a colour tag; otherwise drawn in the label's own colour
};

// Reads UTF-8 `text` (invalid bytes show as U+FFFD); with `rich`, tags set
// the style of what they enclose.
void ParseRichText(std::string_view text, bool rich, Color color, float size, bool bold,
                   std::vector<StyledChar>& out);

struct TextLayoutSettings {
    float width = 0, height = 0; // the rectangle, canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;            // break lines at spaces (or inside a word too long for a line)
    float lineSpacing = 1.0f;    // times the font's line height
};

// One glyph's quad, relative to the rectangle's bottom left (y up).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    int texture; // the atlas page's texture number (UiAtlas::TextureOf)
    Color color;
    bool tinted; // `color` is from a tag; otherwise the label's colour applies
};

struct TextExtent {
    float width = 0, height = 0; // of the laid-out text
    bool fits = true;            // inside the rectangle
    bool splitWord = false;      // a word too long for its line was broken inside
};

// Lays `chars` out with every size multiplied by `sizeScale`; quads go to
// `out` (cleared first) unless it is null, which only measures.
TextExtent LayoutText(const std::vector<StyledChar>& chars, float sizeScale, float emptyLineSize,
                      const TextLayoutSettings& settings, std::vector<GlyphQuad>* out);

// Best fit only ever shrinks: `fontSize` itself when the text fits at it,
// otherwise the largest whole size from `minSize` up that fits, as a factor
// on `fontSize` (`minSize` when none does; `fontSize` when it is below
// `minSize`). Fitting means inside the rectangle with every word whole on
// its line, so a long word makes the text smaller rather than split.
float BestFitScale(const std::vector<StyledChar>& chars, float fontSize, int minSize,
                   const TextLayoutSettings& settings);

} // namespace engine
