/*
 * Turns marked-up UTF-8 into positioned glyph quads in two stages. ParseRichText walks the bytes,
 * lets ReadTag consume well-formed tags and decodes the rest into characters that each carry their
 * own style. LayoutText then measures advances, breaks lines and, when given an output, places
 * quads; BestFitScale runs it without one to test sizes. The working buffers are per thread and
 * reused, so their contents mean nothing once a call returns.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/ui/Font.h"

namespace engine {

namespace {

// Decodes one character at `i` and moves `i` past it. At least one byte is consumed on every path,
// which is what lets ParseRichText's loop end on malformed input. The lead byte gives the number
// of continuation bytes and the top bits, and each continuation adds six more: C3 A9 gives 3, then
// 3 * 64 + 0x29 = 0xE9. The caller must ensure that `i` is inside the text.
uint32_t DecodeUtf8(std::string_view s, size_t& i)
{
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = b(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The last byte needed is s[i + extra], so this must come before the loop reads it.
    if (i + static_cast<size_t>(extra) >= s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t cc = b(i + static_cast<size_t>(k));
        // Stops on the offending byte without consuming it, so a valid character after a broken
        // sequence is still decoded on the next call.
        if ((cc & 0xC0) != 0x80) {
            i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not characters.
    static constexpr uint32_t LEAST[] = {0, 0x80, 0x800, 0x10000};
    // C0 AF, for instance, decodes to 0x2F, below the least two-byte value 0x80, and so becomes
    // U+FFFD.
    if (cp < LEAST[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

bool HexColor(std::string_view v, Color& out)
{
    if (v.size() != 7 && v.size() != 9)
        return false;
    if (v[0] != '#')
        return false;
    // Alpha starts at 1 and stays there for the seven-character form, whose loop fills only three
    // channels.
    float ch[4] = {1, 1, 1, 1};
    for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
        unsigned value = 0;
        const char* first = v.data() + 1 + k * 2;
        const auto r = std::from_chars(first, first + 2, value, 16);
        // Checking the end pointer as well rejects a half-valid pair such as "1G", where
        // from_chars succeeds after one digit.
        if (r.ec != std::errc() || r.ptr != first + 2)
            return false;
        ch[k] = static_cast<float>(value) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

enum class TagKind { None, Bold, Color, Size };

struct Tag {
    TagKind kind = TagKind::None;
    bool closing = false;
    Color color;
    float size = 0;
};

// Reads a tag starting at `s[i]` == '<'; its length, or 0 when it is not one.
size_t ReadTag(std::string_view s, size_t i, Tag& tag)
{
    const size_t end = s.find('>', i);
    if (end == std::string_view::npos)
        return 0;
    std::string_view body = s.substr(i + 1, end - i - 1);
    tag = {};
    if (!body.empty() && body[0] == '/') {
        tag.closing = true;
        body.remove_prefix(1);
        if (body == "b")
            tag.kind = TagKind::Bold;
        else if (body == "color")
            tag.kind = TagKind::Color;
        else if (body == "size")
            tag.kind = TagKind::Size;
        // The length counts both angle brackets, so "</b>" gives 4 and the caller can skip the tag
        // by adding it. An unknown name gives 0, and the '<' is then shown as text.
        return tag.kind == TagKind::None ? 0 : end - i + 1;
    }
    if (body == "b") {
        tag.kind = TagKind::Bold;
    } else if (body.starts_with("color=")) {
        std::string_view v = body.substr(6);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        if (!HexColor(v, tag.color))
            return 0;
        tag.kind = TagKind::Color;
    } else if (body.starts_with("size=")) {
        std::string_view v = body.substr(5);
        float value = 0;
        const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
        // The whole value must be a number, so "12px" is refused. Writing !(value > 0) refuses NaN
        // along with zero and negatives, keeping such sizes out of the layout sums.
        if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !(value > 0) || !std::isfinite(value))
            return 0;
        tag.kind = TagKind::Size;
        tag.size = value;
    }
    return tag.kind == TagKind::None ? 0 : end - i + 1;
}

struct Line {
    size_t begin, end; // characters [begin, end), trailing spaces dropped
    float width, ascent, descent, height;
};

} // namespace

void ParseRichText(std::string_view text, bool rich, Color color, float size, bool bold,
                   std::vector<StyledChar>& out)
{
    out.clear();
    // Small stacks: the style before each open tag of a kind, kept from call
    // to call so that a text with tags parses without allocating.
    static thread_local std::vector<Color> colors;
    static thread_local std::vector<float> sizes;
    colors.clear();
    sizes.clear();
    // Bold needs only a depth, not a stack. A label that is bold as a whole starts at 1, and
    // closing tags never take it below that floor.
    int boldDepth = bold ? 1 : 0;
    size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            Tag tag;
            if (const size_t n = ReadTag(text, i, tag)) {
                switch (tag.kind) {
                case TagKind::Bold: boldDepth = tag.closing ? std::max(boldDepth - 1, bold ? 1 : 0) : boldDepth + 1; break;
                case TagKind::Color:
                    if (!tag.closing) {
                        colors.push_back(color);
                        color = tag.color;
                    } else if (!colors.empty()) {
                        color = colors.back();
                        colors.pop_back();
                    }
                    break;
                case TagKind::Size:
                    if (!tag.closing) {
                        sizes.push_back(size);
                        size = tag.size;
                    } else if (!sizes.empty()) {
                        size = sizes.back();
                        sizes.pop_back();
                    }
                    break;
                case TagKind::None: break;
                }
                i += n;
                continue;
            }
        }
        const uint32_t cp = DecodeUtf8(text, i);
        if (cp == '\r')
            continue;
        // An open colour tag is what marks a character as tinted, even if its colour equals the
        // starting one; the label's own colour then no longer replaces it.
        out.push_back({cp, color, size, boldDepth > 0 ? FontStyle::Bold : FontStyle::Regular, !colors.empty()});
    }
}

TextExtent LayoutText(const std::vector<StyledChar>& chars, float sizeScale, float emptyLineSize,
                      const TextLayoutSettings& settings, std::vector<GlyphQuad>* out)
{
    Font& font = Font::Get();
    if (out)
        out->clear();
    TextExtent extent;
    if (!font.Available())
        return extent;

    // Pass 1: the advance of each character, with kerning against the one before.
    static thread_local std::vector<float> advances;
    static thread_local std::vector<const Glyph*> glyphOf;
    static thread_local std::vector<Line> lines;
    advances.resize(chars.size());
    glyphOf.resize(chars.size());
    lines.clear();
    for (size_t i = 0; i < chars.size(); ++i) {
        const StyledChar& c = chars[i];
        const float k = c.size * sizeScale / Font::BASE_SIZE;
        const Glyph* g = c.codepoint == '\n' ? nullptr : font.GetGlyph(c.style, c.codepoint);
        glyphOf[i] = g;
        float adv = g ? g->advance * k : 0.0f;
        // Kerning applies only between two glyphs of one style. A line break has no glyph, so none
        // carries across it, and it is stored in the later character's advance.
        if (g && i > 0 && glyphOf[i - 1] && chars[i - 1].style == c.style)
            adv += font.Kerning(c.style, glyphOf[i - 1]->index, g->index) * k;
        advances[i] = adv;
    }

    // Pass 2: lines.
    const auto pushLine = [&](size_t begin, size_t end) {
        Line line{begin, end, 0, 0, 0, 0};
        // Trailing spaces are left out of the width, so centred and right-aligned lines sit by
        // their visible text. The height loop below still runs to `end`, so those spaces count
        // towards it.
        while (line.end > line.begin && chars[line.end - 1].codepoint == ' ')
            --line.end;
        for (size_t i = begin; i < end; ++i) {
            const float s = chars[i].size * sizeScale / Font::BASE_SIZE;
            line.ascent = std::max(line.ascent, font.Ascender() * s);
            line.descent = std::max(line.descent, -font.Descender() * s);
            line.height = std::max(line.height, font.LineHeight() * s);
        }
        // A line without characters, as between two line breaks, takes its height from the label's
        // base size instead of collapsing to nothing.
        if (line.height == 0) {
            const float s = emptyLineSize * sizeScale / Font::BASE_SIZE;
            line.ascent = font.Ascender() * s;
            line.descent = -font.Descender() * s;
            line.height = font.LineHeight() * s;
        }
        line.height *= settings.lineSpacing;
        for (size_t i = line.begin; i < line.end; ++i)
            line.width += advances[i];
        lines.push_back(line);
    };
    size_t lineStart = 0;
    size_t lastSpace = SIZE_MAX;
    float x = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const uint32_t cp = chars[i].codepoint;
        if (cp == '\n') {
            pushLine(lineStart, i);
            lineStart = i + 1;
            x = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        // With width 100 and advances of 10, "hello world foo" overflows at the 'd' (100 + 10).
        // The line ends at the space, index 5, and the next starts at 6. The small tolerance keeps
        // rounding from breaking a line that fits exactly, and i > lineStart keeps a first
        // character that is too wide from leaving an empty line before it.
        if (settings.wrap && cp != ' ' && x + advances[i] > settings.width + 1e-3f && i > lineStart) {
            if (lastSpace != SIZE_MAX && lastSpace >= lineStart) {
                pushLine(lineStart, lastSpace);
                lineStart = lastSpace + 1;
            } else {
                pushLine(lineStart, i);
                lineStart = i;
                extent.splitWord = true;
            }
            // The characters since the break move down with the new line, so their advances are
            // summed again; in the example "worl" gives 40 before the 'd' is added.
            x = 0;
            for (size_t k = lineStart; k < i; ++k)
                x += advances[k];
            lastSpace = SIZE_MAX;
        }
        if (cp == ' ')
            lastSpace = i;
        x += advances[i];
    }
    pushLine(lineStart, chars.size());

    for (const Line& line : lines) {
        extent.width = std::max(extent.width, line.width);
        extent.height += line.height;
    }
    // The width matters even with wrapping on, because a single character can be wider than the
    // rectangle. Split words are reported separately, and BestFitScale checks both.
    extent.fits = extent.height <= settings.height + 1e-3f && extent.width <= settings.width + 1e-3f;
    if (!out)
        return extent;

    // Pass 3: quads.
    const int a = static_cast<int>(settings.alignment);
    const int column = a % 3; // 0 left, 1 centre, 2 right
    const int row = a / 3;    // 0 upper, 1 middle, 2 lower
    // `top` is the upper edge of the current line, with y up. For a rectangle 100 high and text 40
    // high it starts at 100, 70 or 40 for the upper, middle and lower rows.
    float top = settings.height;
    if (row == 1)
        top = (settings.height + extent.height) * 0.5f;
    else if (row == 2)
        top = extent.height;
    const UiAtlas& atlas = UiAtlas::Get();
    for (const Line& line : lines) {
        // Spare line height is shared equally above and below. With height 50, ascent 30 and
        // descent 10 the baseline lies 5 + 30 = 35 under the top. Spacing below 1 can make the
        // spare part negative, which draws lines closer together.
        const float baseline = top - (line.height - line.ascent - line.descent) * 0.5f - line.ascent;
        float pen = 0;
        if (column == 1)
            pen = (settings.width - line.width) * 0.5f;
        else if (column == 2)
            pen = settings.width - line.width;
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph* g = glyphOf[i];
            // Characters without an image, such as spaces, add no quad but still move the pen
            // below.
            if (g && g->rect.w > 0) {
                const float k = chars[i].size * sizeScale / Font::BASE_SIZE;
                // The kerning belongs before the glyph; the advance after it.
                const float kern = advances[i] - g->advance * k;
                GlyphQuad q;
                q.x0 = pen + kern + g->left * k;
                q.x1 = q.x0 + g->width * k;
                q.y1 = baseline + g->top * k;
                q.y0 = q.y1 - g->height * k;
                // Atlas rows run downwards while quads run upwards, so the bottom-left corner
                // takes the rectangle's last row.
                const Vec2 uv0 = atlas.Uv(static_cast<float>(g->rect.x), static_cast<float>(g->rect.y + g->rect.h));
                const Vec2 uv1 = atlas.Uv(static_cast<float>(g->rect.x + g->rect.w), static_cast<float>(g->rect.y));
                q.u0 = uv0.x;
                q.v0 = uv0.y;
                q.u1 = uv1.x;
                q.v1 = uv1.y;
                q.texture = UiAtlas::TextureOf(g->rect.page);
                q.color = chars[i].color;
                q.tinted = chars[i].tinted;
                out->push_back(q);
            }
            pen += advances[i];
        }
        top -= line.height;
    }
    return extent;
}

float BestFitScale(const std::vector<StyledChar>& chars, float fontSize, int minSize,
                   const TextLayoutSettings& settings)
{
    // Written so that NaN is caught too; the divisions by fontSize below rely on this.
    if (!(fontSize > 0) || !std::isfinite(fontSize))
        return 1.0f;
    minSize = std::max(minSize, 1);
    const auto fitsAt = [&](float scale) {
        const TextExtent e = LayoutText(chars, scale, fontSize, settings, nullptr);
        return e.fits && !e.splitWord;
    };
    if (fontSize <= static_cast<float>(minSize) || fitsAt(1.0f))
        return 1.0f;
    // Whole sizes below fontSize: the largest that fits.
    int lo = minSize, hi = static_cast<int>(std::ceil(fontSize)) - 1, best = minSize;
    // Bisects, taking it that a size fits whenever a larger one does. From 36 with a minimum of 10
    // and 26 the largest that fits, it tries 22 (fits), 29 (no), 25 (fits), 27 (no) and 26 (fits),
    // and returns 26 / 36. `best` starts at minSize, so that is the answer when nothing fits.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const float scale = static_cast<float>(mid) / fontSize;
        if (fitsAt(scale)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return static_cast<float>(best) / fontSize;
}

} // namespace engine
