// Authored curves: cubic Hermite segments between keys, flat outside them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/anim/Curve.h"
#include "engine/core/FieldCodec.h"

using namespace engine;

namespace {

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores.
struct CurveCase {
    const char* name;
    Curve curve;
    float t;
    float expected;
};

class CurveEvaluate : public testing::TestWithParam<CurveCase> {};

TEST_P(CurveEvaluate, MatchesTable)
{
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f);
}

// 0 at 0 and 1 at 1 with flat tangents: the smoothstep 3s^2 - 2s^3.
const Curve EASE({{0, 0, 0, 0}, {1, 1, 0, 0}});
// Through (0, 0), (1, 2), (3, 0) with the slopes a linear piece would have at the ends.
const Curve PEAK({{0, 0, 2, 2}, {1, 2, 0, 0}, {3, 0, -1, -1}});
// As an outgoing tangent, infinity marks a stepped segment, which holds its left value until the
// next key.
const float INF = std::numeric_limits<float>::infinity();

// Keys are written as time, value, incoming and outgoing tangent. For easeQuarter, 3 * 0.0625 - 2
// * 0.015625 = 0.15625. Of two keys at the same time the later one starts the next segment, and a
// time that is not a number gives the first key's value.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveEvaluate,
    testing::Values(CurveCase{"empty", Curve{}, 0.5f, 0.0f}, CurveCase{"single", Curve::Constant(0.7f), -3.0f, 0.7f},
                    CurveCase{"linearMiddle", Curve::Linear(0, 0, 1, 1), 0.25f, 0.25f},
                    CurveCase{"linearOffset", Curve::Linear(2, 10, 4, 0), 3.0f, 5.0f},
                    CurveCase{"linearReversedArguments", Curve::Linear(1, 1, 0, 0), 0.75f, 0.75f},
                    CurveCase{"beforeFirstHolds", Curve::Linear(0, 0, 1, 1), -5.0f, 0.0f},
                    CurveCase{"afterLastHolds", Curve::Linear(0, 0, 1, 1), 7.0f, 1.0f},
                    CurveCase{"atKey", PEAK, 1.0f, 2.0f}, CurveCase{"easeQuarter", EASE, 0.25f, 0.15625f},
                    CurveCase{"easeHalf", EASE, 0.5f, 0.5f},
                    // s = 0.5 on [1, 3]: h00*2 + h10*2*0 + h01*0 + h11*2*(-1) = 1 + 0.25
                    CurveCase{"secondSegment", PEAK, 2.0f, 1.25f},
                    CurveCase{"steppedHoldsLeftValue", Curve({{0, 0, 0, INF}, {1, 1, 0, 0}}), 0.9f, 0.0f},
                    CurveCase{"sameTimeKeys", Curve({{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}}), 0.5f, 1.0f},
                    CurveCase{"notANumber", Curve::Linear(0, 3, 1, 4), std::nanf(""), 3.0f}),
    [](const testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

TEST(Curve, LinearFromEqualTimesIsFlat)
{
    // Both ends lie at time 1, so no slope can be formed; the second value, 5, holds before and
    // after it.
    const Curve c = Curve::Linear(1, 2, 1, 5);
    EXPECT_EQ(c.Evaluate(0), 5.0f);
    EXPECT_EQ(c.Evaluate(2), 5.0f);
}

TEST(Curve, KeysAddedOrReadOutOfOrderEvaluateInTimeOrder)
{
    Curve c;
    c.AddKey({1, 1, 1, 1});
    c.AddKey({0, 0, 1, 1});
    c.AddKey({0.5f, 9, 0, 0});
    c.AddKey({0.5f, 0.5f, 1, 1}); // replaces the key at 0.5
    ASSERT_EQ(c.keys.size(), 3u);
    EXPECT_TRUE(c.IsSorted());
    // With slopes of 1 throughout, the curve is the line value = time; the replaced key's 9 would
    // pull this point well off it.
    EXPECT_NEAR(c.Evaluate(0.75f), 0.75f, 1e-6f);

    // Unlike AddKey, the constructor keeps the order it is given, so SortKeys has to run before
    // Evaluate.
    Curve authored({{1, 1, 1, 1}, {0, 0, 1, 1}});
    EXPECT_FALSE(authored.IsSorted());
    authored.SortKeys();
    EXPECT_NEAR(authored.Evaluate(0.25f), 0.25f, 1e-6f);
}

TEST(Curve, ReadsFromAFile)
{
    const auto doc = nlohmann::json::parse(R"({"keys": [
        {"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
        {"time": 2, "value": 4, "inTangent": 0, "outTangent": 0}]})");
    Curve c;
    FieldError error;
    ASSERT_TRUE(ReadValue(doc, ValueTypeOf<Curve>(), &c, FieldReadContext{}, "/fields/curve", error)) << error.what;
    // Flat tangents at both keys make the midpoint the plain average of 0 and 4.
    EXPECT_NEAR(c.Evaluate(1), 2.0f, 1e-6f);

    // An unknown field is an error, reported by a path that extends the one passed in with the
    // key's index and the field's name.
    const auto bad = nlohmann::json::parse(R"({"keys": [{"time": 0, "slope": 1}]})");
    EXPECT_FALSE(ReadValue(bad, ValueTypeOf<Curve>(), &c, FieldReadContext{}, "/fields/curve", error));
    EXPECT_EQ(error.where, "/fields/curve/keys/0/slope");
}

} // namespace
