#include <gtest/gtest.h>

#include "game/mining/Gem.h"

using engine::Color;

namespace {

struct ColorCase {
    Color in;
    Color out;
};

class StackColor : public testing::TestWithParam<ColorCase> {};

TEST_P(StackColor, KeepsHueAndBrightnessAtSaturationPointNine)
{
    const auto [in, out] = GetParam();
    const Color c = Gem::StackColor(in);
    EXPECT_TRUE(engine::Near(c, out, 1e-4f)) << c.r << " " << c.g << " " << c.b << " " << c.a;
}

INSTANTIATE_TEST_SUITE_P(
    Colors, StackColor,
    testing::Values(ColorCase{{1, 0, 0, 1}, {1, 0.1f, 0.1f, 1}},           // a saturated red loses a little
                    ColorCase{{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.05f, 0.05f, 1}}, // grey has hue 0: it turns red
                    ColorCase{{0.2f, 0.4f, 0.8f, 0.5f}, {0.08f, 0.32f, 0.8f, 1}},   // alpha becomes 1
                    ColorCase{{2, 1, 1, 1}, {2, 0.2f, 0.2f, 1}},             // HDR brightness is kept
                    ColorCase{{0, 0.6f, 0.3f, 1}, {0.06f, 0.6f, 0.33f, 1}}));

} // namespace
