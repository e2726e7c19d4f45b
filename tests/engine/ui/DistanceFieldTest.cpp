#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/ui/DistanceField.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiAtlas.h"

using namespace engine;

namespace {

constexpr int SPREAD = 8;
constexpr float PER_PIXEL = 128.0f / SPREAD;

// An anti-aliased picture of a shape (8 x 8 samples a pixel) and the true
// signed distance of each pixel's centre to its edge (> 0 inside).
struct Shape {
    const char* name;
    int w, h;
    std::function<float(float x, float y)> distance; // pixel units, y down, > 0 inside
    float tolerance; // pixels
};

std::vector<uint8_t> Coverage(const Shape& s)
{
    std::vector<uint8_t> out(static_cast<size_t>(s.w) * s.h);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            int in = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    in += s.distance(static_cast<float>(x) + (i + 0.5f) / 8, static_cast<float>(y) + (j + 0.5f) / 8) > 0;
            out[static_cast<size_t>(y) * s.w + x] = static_cast<uint8_t>(std::lround(in * 255.0 / 64));
        }
    return out;
}

class DistanceFieldShapes : public testing::TestWithParam<Shape> {};

} // namespace

// Within the spread, the field is the distance to the edge on both sides
// and whatever the edge's direction (to a tenth of a pixel along straight
// edges, a third on curves, half beside sharp corners); beyond it the field
// is clamped; the edge itself sits at 128.
TEST_P(DistanceFieldShapes, FollowTheTrueDistance)
{
    const Shape& s = GetParam();
    const std::vector<uint8_t> coverage = Coverage(s);
    // A pitch wider than the picture: rows are read `pitch` apart.
    const int pitch = s.w + 3;
    std::vector<uint8_t> padded(static_cast<size_t>(pitch) * s.h, 77);
    for (int y = 0; y < s.h; ++y)
        std::copy_n(&coverage[static_cast<size_t>(y) * s.w], s.w, &padded[static_cast<size_t>(y) * pitch]);
    std::vector<uint8_t> field(static_cast<size_t>(s.w) * s.h);
    CoverageToDistanceField(padded.data(), s.w, s.h, pitch, SPREAD, field.data());

    float worst = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const float d = s.distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float expected = std::clamp(128.0f + d * PER_PIXEL, 0.0f, 255.0f);
            const float got = field[static_cast<size_t>(y) * s.w + x];
            if (std::fabs(d) < SPREAD - 1.0f) {
                worst = std::max(worst, std::fabs(got - expected) / PER_PIXEL);
            } else if (d < -SPREAD - 1.0f) {
                EXPECT_EQ(got, 0) << s.name << " at " << x << "," << y;
            }
        }
    EXPECT_LT(worst, s.tolerance) << s.name << ": the worst error, in pixels";
}

INSTANTIATE_TEST_SUITE_P(Shapes, DistanceFieldShapes, testing::Values(
    Shape{"disc", 48, 48, [](float x, float y) { return 12.0f - std::hypot(x - 24.3f, y - 23.6f); }, 0.35f},
    Shape{"ring", 56, 56, [](float x, float y) { return 4.0f - std::fabs(std::hypot(x - 28, y - 28) - 14.0f); }, 0.35f},
    Shape{"turned square", 48, 48, [](float x, float y) {
        // 11 pixels from the centre to each side, turned by 0.6 radians.
        const float c = std::cos(0.6f), s = std::sin(0.6f);
        const float u = std::fabs(c * (x - 23.7f) + s * (y - 24.2f)) - 11.0f;
        const float v = std::fabs(-s * (x - 23.7f) + c * (y - 24.2f)) - 11.0f;
        return -(std::hypot(std::max(u, 0.0f), std::max(v, 0.0f)) + std::min(std::max(u, v), 0.0f));
    }, 0.55f},
    Shape{"upright bar", 30, 40, [](float x, float) { return 2.5f - std::fabs(x - 15.2f); }, 0.1f}),
    [](const testing::TestParamInfo<Shape>& i) {
        std::string n = i.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// Nothing at all is far outside everywhere; all ink is far inside.
TEST(DistanceField, EmptyAndFullPictures)
{
    for (const uint8_t value : {uint8_t{0}, uint8_t{255}}) {
        const std::vector<uint8_t> coverage(20 * 10, value);
        std::vector<uint8_t> field(20 * 10, 99);
        CoverageToDistanceField(coverage.data(), 20, 10, 20, SPREAD, field.data());
        EXPECT_TRUE(std::all_of(field.begin(), field.end(), [&](uint8_t v) { return v == value; }))
            << "coverage " << int(value);
    }
}

// A glyph's field is drawn into its atlas place the right way up: the ink
// of "L" fills the place less the spread around it, its stem on the left
// and its foot at the bottom.
TEST(DistanceField, GlyphFieldFillsItsPlaceTheRightWayUp)
{
    Font& font = Font::Get();
    if (!font.Available())
        GTEST_SKIP() << "no DejaVu fonts here";
    const Glyph* g = font.GetGlyph(FontStyle::Bold, 'L');
    ASSERT_TRUE(g && g->rect.w > 0);
    EXPECT_EQ(g->width, static_cast<float>(g->rect.w));
    EXPECT_EQ(g->height, static_cast<float>(g->rect.h));
    const uint8_t* pixels = UiAtlas::Get().Pixels(g->rect.page);
    const auto inked = [&](int x, int y) {
        return pixels[(static_cast<size_t>(g->rect.y + y) * UiAtlas::SIZE + g->rect.x + x) * 4 + 3] > 128;
    };
    int x0 = g->rect.w, y0 = g->rect.h, x1 = -1, y1 = -1;
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int y = 0; y < g->rect.h; ++y)
        for (int x = 0; x < g->rect.w; ++x)
            if (inked(x, y)) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                (x < g->rect.w / 2 ? left : right)++;
                (y < g->rect.h / 2 ? top : bottom)++;
            }
    ASSERT_GE(x1, 0) << "no ink";
    EXPECT_NEAR(x0, SPREAD, 1);
    EXPECT_NEAR(y0, SPREAD, 1);
    EXPECT_NEAR(g->rect.w - 1 - x1, SPREAD, 1);
    EXPECT_NEAR(g->rect.h - 1 - y1, SPREAD, 1);
    EXPECT_GT(left, right);
    EXPECT_GT(bottom, top);
    // Sitting on the baseline: the box's bottom is the spread below it.
    EXPECT_NEAR(g->top - g->height, -SPREAD, 1);
}
