#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TextLayout.h"

using namespace engine;

namespace {

// Each character as a letter of its style: b bold, r red, s size 20, . plain.
std::string Styles(const std::vector<StyledChar>& chars)
{
    std::string out;
    for (const StyledChar& c : chars) {
        std::string tag;
        if (c.style == FontStyle::Bold)
            tag += "b";
        if (c.tinted && c.color.r > 0.9f && c.color.g < 0.1f)
            tag += "r";
        if (c.size == 20)
            tag += "s";
        out += static_cast<char>(c.codepoint < 128 ? c.codepoint : '?');
        out += tag.empty() ? "." : tag;
    }
    return out;
}

struct RichCase {
    const char* text;
    const char* styles;
};
class RichText : public testing::TestWithParam<RichCase> {};

TEST_P(RichText, ReadsTags)
{
    std::vector<StyledChar> chars;
    ParseRichText(GetParam().text, true, Color::White(), 36, false, chars);
    EXPECT_EQ(Styles(chars), GetParam().styles);
}

INSTANTIATE_TEST_SUITE_P(Tags, RichText, testing::Values(
    RichCase{"<b>2k</b>", "2bkb"},
    RichCase{"a<color=#FF0000>b</color>c", "a.brc."},
    RichCase{"<color=#FF000080>x", "xr"},
    RichCase{"<size=20>s<b>t</b></size>u", "sstbsu."}, // nested, closed innermost first
    RichCase{"<b><b>x</b>y</b>z", "xbybz."},
    RichCase{"<color=red>x", "<.c.o.l.o.r.=.r.e.d.>.x."}, // not a colour we read: shown as written
    RichCase{"a<b", "a.<.b."},
    RichCase{"</color>x</b>", "x."},   // closing what was never opened does nothing
    RichCase{"<size=0>x", "<.s.i.z.e.=.0.>.x."},
    RichCase{"<size=inf>x", "<.s.i.z.e.=.i.n.f.>.x."}, // no size without a finite number
    RichCase{"\xC3\xA9\xFF!", "?.?.!."})); // UTF-8, and a bad byte

TEST(RichTextPlain, TagsAreTextWithoutRichText)
{
    std::vector<StyledChar> chars;
    ParseRichText("<b>x</b>", false, Color::White(), 36, true, chars);
    ASSERT_EQ(chars.size(), 8u);
    EXPECT_EQ(chars[1].codepoint, static_cast<uint32_t>('b'));
    EXPECT_EQ(chars[1].style, FontStyle::Bold); // the label's own bold
}

TEST(RichTextPlain, OnlyWellFormedUtf8GivesCharacters)
{
    struct Case {
        const char* bytes;
        std::vector<uint32_t> codepoints;
    };
    const Case cases[] = {
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\x8E", {0xE9, 0x20AC, 0x1F48E}},
        {"\xED\xA0\x80", {0xFFFD}},         // a UTF-16 surrogate
        {"\xC0\xBC", {0xFFFD}},              // an overlong '<'
        {"\xE0\x80\xAF", {0xFFFD}},         // an overlong '/'
        {"\xF4\x90\x80\x80", {0xFFFD}},     // past U+10FFFF
        {"\xF7\xBF\xBF\xBFx", {0xFFFD, 'x'}},
    };
    for (const Case& c : cases) {
        std::vector<StyledChar> chars;
        ParseRichText(c.bytes, false, Color::White(), 36, false, chars);
        std::vector<uint32_t> got;
        for (const StyledChar& ch : chars)
            got.push_back(ch.codepoint);
        EXPECT_EQ(got, c.codepoints) << c.bytes;
    }
}

class TextLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!Font::Get().Available())
            GTEST_SKIP() << "no DejaVu fonts here";
    }
    TextExtent Lay(const char* text, float width, float height, bool wrap, TextAnchor a = TextAnchor::UpperLeft)
    {
        ParseRichText(text, true, Color::White(), 36, false, chars);
        TextLayoutSettings s{width, height, a, wrap, 1.0f};
        return LayoutText(chars, 1.0f, 36, s, &quads);
    }
    std::vector<StyledChar> chars;
    std::vector<GlyphQuad> quads;
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksLongWords)
{
    const TextExtent one = Lay("mine more", 1000, 1000, true);
    const float lineHeight = one.height;
    EXPECT_GT(one.width, 100);
    EXPECT_EQ(quads.size(), 8u); // the space has no ink

    // Too narrow for both words: two lines, each word whole.
    const TextExtent two = Lay("mine more", one.width * 0.7f, 1000, true);
    EXPECT_NEAR(two.height, 2 * lineHeight, 1e-3f);
    EXPECT_LT(two.width, one.width * 0.7f);
    EXPECT_GT(quads[0].y0, quads[4].y0 + lineHeight * 0.5f); // "m" of mine above "m" of more

    // No wrap: one line that overflows.
    const TextExtent over = Lay("mine more", one.width * 0.7f, 1000, false);
    EXPECT_NEAR(over.height, lineHeight, 1e-3f);
    EXPECT_FALSE(over.fits);

    // A word wider than the line is broken inside.
    const TextExtent broken = Lay("abcdefghij", 60, 1000, true);
    EXPECT_GT(broken.height, 2 * lineHeight);
    EXPECT_LE(broken.width, 60.001f);

    // A line break starts a line; an empty line keeps its height.
    EXPECT_NEAR(Lay("a\n\nb", 1000, 1000, true).height, 3 * lineHeight, 1e-3f);
}

TEST_F(TextLayoutTest, AlignsInsideTheRectangle)
{
    Lay("ab", 400, 200, false, TextAnchor::UpperLeft);
    const float left = quads[0].x0, top = quads[0].y1;
    Lay("ab", 400, 200, false, TextAnchor::LowerRight);
    const float shiftX = quads[0].x0 - left;
    Lay("ab", 400, 200, false, TextAnchor::MiddleCenter);
    EXPECT_NEAR(quads[0].x0 - left, shiftX / 2, 0.5f);
    EXPECT_LT(quads[0].y1, top);
    EXPECT_GT(shiftX, 300);
}

// Best fit only ever shrinks: a label keeps its fontSize when the text fits,
// and otherwise takes the largest whole size (down to its minimum) at which
// the text fits with every word whole on its line.
struct FitCase {
    const char* what;
    const char* text;
    float width, height, fontSize;
    int minFontSize;
    bool wrap;
    float expected; // 0: some size below fontSize, checked to be the largest that fits
};

class BestFit : public testing::TestWithParam<FitCase> {
protected:
    void SetUp() override
    {
        if (!Font::Get().Available())
            GTEST_SKIP() << "no DejaVu fonts here";
    }
};

TEST_P(BestFit, ShrinksBetweenItsMinimumAndItsFontSize)
{
    const FitCase& c = GetParam();
    TextLabel label;
    label.text = c.text;
    label.fontSize = c.fontSize;
    label.minFontSize = c.minFontSize;
    label.wrap = c.wrap;
    label.bold = true;
    label.bestFit = true;
    label.Layout(c.width, c.height);
    const float fitted = label.FittedFontSize();
    if (c.expected > 0) {
        EXPECT_FLOAT_EQ(fitted, c.expected) << c.what;
        return;
    }
    EXPECT_LT(fitted, c.fontSize) << c.what;
    EXPECT_EQ(fitted, std::floor(fitted)) << c.what;
    EXPECT_TRUE(label.Extent().fits) << c.what;
    EXPECT_FALSE(label.Extent().splitWord) << c.what;
    // One whole size more would not fit (tag sizes scale along).
    std::vector<StyledChar> chars;
    ParseRichText(c.text, true, Color::White(), c.fontSize, true, chars);
    const TextLayoutSettings s{c.width, c.height, TextAnchor::MiddleCenter, c.wrap, 1.0f};
    const TextExtent bigger = LayoutText(chars, (fitted + 1) / c.fontSize, c.fontSize, s, nullptr);
    EXPECT_TRUE(!bigger.fits || bigger.splitWord) << c.what << " at " << fitted + 1;
}

INSTANTIATE_TEST_SUITE_P(Labels, BestFit, testing::Values(
    FitCase{"short text in a big rect keeps its size (never grows)", "PLAY", 400, 200, 36, 10, true, 36},
    FitCase{"a fractional size that fits stays", "PLAY", 400, 200, 26.5f, 10, true, 26.5f},
    FitCase{"empty text", "", 100, 100, 30, 10, true, 30},
    FitCase{"two words too wide: smaller, not wrapped into a taller rect", "LONGER HANDLE", 200, 40, 34, 10, true, 0},
    FitCase{"a long word shrinks instead of breaking", "DIAMONDPICKAXE", 150, 400, 40, 8, true, 0},
    FitCase{"no wrap: the line shrinks to the width", "Bring crystals to the cart", 300, 100, 44, 10, false, 0},
    FitCase{"tag sizes scale with the fit", "<size=72>9</size>99 coins", 200, 60, 36, 8, false, 0},
    FitCase{"nothing fits: the minimum", "x", 2, 2, 30, 9, true, 9},
    FitCase{"fontSize under the minimum stays", "PLAY", 400, 200, 6, 10, true, 6}));

} // namespace
