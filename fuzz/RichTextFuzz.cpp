// Rich text as the labels read and lay it out: any text gives characters a
// font can draw, at sizes it can lay out.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/ui/TextLayout.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<StyledChar> chars;
    ParseRichText(text, true, Color{1, 1, 1, 1}, 24, false, chars);
    for (const StyledChar& c : chars)
        if (c.codepoint > 0x10FFFF || (c.codepoint >= 0xD800 && c.codepoint <= 0xDFFF) || !std::isfinite(c.size) ||
            !(c.size > 0))
            std::abort(); // only characters there are, at sizes there are
    TextLayoutSettings settings;
    settings.width = 300;
    settings.height = 120;
    std::vector<GlyphQuad> quads;
    LayoutText(chars, 1.0f, 24, settings, &quads);
    BestFitScale(chars, 24, 8, settings);
    return 0;
}
