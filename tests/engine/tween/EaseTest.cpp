/*
 * Checks the easing curves from three sides: their ends at 0 and 1, single points with known
 * values, and identities that tie the In, Out and InOut curves of a family together. The points
 * catch a curve that is wrong as a whole, while the identities catch a mismatch within a family at
 * many values of t. A last check feeds in a value that is no enumerator.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using engine::Ease;
namespace Easing = engine::Easing;

namespace {

// Holds only while InOutBounce is the last enumerator and the values run from 0 without gaps. A
// curve added after it would not be tested.
constexpr int EASE_COUNT = static_cast<int>(Ease::InOutBounce) + 1;

// Every curve leaves from 0 and arrives at 1, whatever it does on the way.
class EaseEnds : public testing::TestWithParam<int> {};

TEST_P(EaseEnds, StartAtZeroAndEndAtOne)
{
    const Ease e = static_cast<Ease>(GetParam());
    // The tolerance is tight enough to show a curve that only comes close to its end. An
    // exponential 2^(10t - 10), for one, still gives about 0.001 at t = 0. The name lookup assumes
    // that the entries are in enumerator order.
    EXPECT_NEAR(Easing::Evaluate(e, 0.0f), 0.0f, 1e-6f) << engine::EnumInfo<Ease>::entries[GetParam()].name;
    EXPECT_NEAR(Easing::Evaluate(e, 1.0f), 1.0f, 1e-6f) << engine::EnumInfo<Ease>::entries[GetParam()].name;
}

// Range leaves out its upper bound, so the last value tested is EASE_COUNT - 1, InOutBounce.
INSTANTIATE_TEST_SUITE_P(AllEases, EaseEnds, testing::Range(0, EASE_COUNT));

struct EaseCase {
    Ease ease;
    float t;
    float expected;
    // Rows that leave it out use the library's default; only the Back rows set it. With overshoot
    // s, InBack is t * t * ((s + 1) * t - s), so at t = 0.5 an s of 0 gives 0.125, the plain
    // cubic. OutBack mirrors it: s = 1.5 gives 1 - 0.25 * (1.25 - 1.5) = 1.0625.
    float overshoot = engine::DEFAULT_OVERSHOOT;
};

class EaseAtPoint : public testing::TestWithParam<EaseCase> {};

TEST_P(EaseAtPoint, MatchesTable)
{
    const EaseCase c = GetParam();
    EXPECT_NEAR(Easing::Evaluate(c.ease, c.t, c.overshoot), c.expected, 1e-5f)
        << engine::EnumInfo<Ease>::entries[static_cast<int>(c.ease)].name << " at " << c.t;
}

// Values worked out by hand from the curves' definitions.
INSTANTIATE_TEST_SUITE_P(
    Points, EaseAtPoint,
    testing::Values(EaseCase{Ease::Linear, 0.3f, 0.3f},
                    EaseCase{Ease::InSine, 0.5f, 0.2928932f}, EaseCase{Ease::OutSine, 0.5f, 0.7071068f},
                    EaseCase{Ease::InOutSine, 0.25f, 0.1464466f},
                    EaseCase{Ease::InQuad, 0.5f, 0.25f}, EaseCase{Ease::OutQuad, 0.5f, 0.75f},
                    EaseCase{Ease::InOutQuad, 0.25f, 0.125f}, EaseCase{Ease::InOutQuad, 0.75f, 0.875f},
                    EaseCase{Ease::InCubic, 0.5f, 0.125f}, EaseCase{Ease::OutCubic, 0.5f, 0.875f},
                    EaseCase{Ease::InOutCubic, 0.25f, 0.0625f},
                    EaseCase{Ease::InQuart, 0.5f, 0.0625f}, EaseCase{Ease::OutQuart, 0.5f, 0.9375f},
                    EaseCase{Ease::InOutQuart, 0.25f, 0.03125f},
                    EaseCase{Ease::InQuint, 0.5f, 0.03125f}, EaseCase{Ease::OutQuint, 0.5f, 0.96875f},
                    EaseCase{Ease::InOutQuint, 0.25f, 0.015625f},
                    EaseCase{Ease::InExpo, 0.5f, 0.03125f}, EaseCase{Ease::OutExpo, 0.5f, 0.96875f},
                    EaseCase{Ease::InOutExpo, 0.25f, 0.015625f},
                    EaseCase{Ease::InCirc, 0.5f, 0.1339746f}, EaseCase{Ease::OutCirc, 0.5f, 0.8660254f},
                    EaseCase{Ease::InOutCirc, 0.25f, 0.0669873f},
                    EaseCase{Ease::InElastic, 0.5f, -0.015625f}, EaseCase{Ease::OutElastic, 0.5f, 1.015625f},
                    EaseCase{Ease::InBack, 0.5f, -0.0876975f}, EaseCase{Ease::OutBack, 0.5f, 1.0876975f},
                    EaseCase{Ease::OutBack, 0.5f, 1.0625f, 1.5f}, EaseCase{Ease::InBack, 0.5f, 0.125f, 0.0f},
                    EaseCase{Ease::InBounce, 0.5f, 0.234375f}, EaseCase{Ease::OutBounce, 0.5f, 0.765625f},
                    EaseCase{Ease::OutBounce, 0.2f, 0.3025f}, EaseCase{Ease::InOutBounce, 0.25f, 0.1171875f}));

// In, Out and InOut of one family.
struct Family {
    // Also becomes the test's name suffix, so it must be unique and free of spaces.
    const char* name;
    Ease in, out, inOut;
};

class EaseFamily : public testing::TestWithParam<Family> {};

// A swapped or mistyped formula breaks one of these mirror identities.
TEST_P(EaseFamily, OutMirrorsInAndInOutJoinsThemAtTheMiddle)
{
    const Family f = GetParam();
    // Adding 0.05 in float gathers rounding error, so the last t may miss 1 slightly. The midpoint
    // is therefore checked separately after the loop.
    for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
        // Turning the In curve by half a circle gives Out. For Quad at t = 0.25: 1 - 0.75 * 0.75 =
        // 0.4375, which is OutQuad there.
        EXPECT_NEAR(Easing::Evaluate(f.out, t), 1.0f - Easing::Evaluate(f.in, 1.0f - t), 1e-5f) << f.name << " " << t;
        const float half = t * 0.5f;
        // The first half of InOut is In at half size: InOutQuad(0.25) = InQuad(0.5) / 2 = 0.125.
        // The second half is touched only at its start, by the midpoint check.
        EXPECT_NEAR(Easing::Evaluate(f.inOut, half), Easing::Evaluate(f.in, t) * 0.5f, 1e-4f) << f.name << " " << t;
    }
    EXPECT_NEAR(Easing::Evaluate(f.inOut, 0.5f), 0.5f, 1e-5f) << f.name;
}

INSTANTIATE_TEST_SUITE_P(
    Families, EaseFamily,
    testing::Values(Family{"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine},
                    Family{"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
                    Family{"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
                    Family{"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
                    Family{"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
                    Family{"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
                    Family{"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
                    Family{"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce}),
    [](const testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

TEST(Ease, DefaultIsOutQuad) { EXPECT_EQ(engine::DEFAULT_EASE, Ease::OutQuad); }

TEST(Ease, UnknownValueFromABrokenFileActsLinear)
{
    // 999 matches no enumerator, so Evaluate has to hand t back unchanged: 0.4 in, 0.4 out.
    EXPECT_FLOAT_EQ(Easing::Evaluate(static_cast<Ease>(999), 0.4f), 0.4f);
}

} // namespace
