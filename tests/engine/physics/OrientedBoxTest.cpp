/*
 * Checks the overlap test and the world bounds of rotated boxes. A helper builds each box from a
 * centre, full size and angles, and a table pairs such boxes with the expected answer. One
 * parameterised test runs once per table row, so a new case needs only a new row. The bounds have
 * a separate test with a single box.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/physics/OrientedBox.h"

using namespace engine;

namespace {

// Takes the full size and stores half of it. Yaw comes first because most rows turn only about the
// vertical axis, while Quat::Euler wants pitch first.
OrientedBox Box(Vec3 center, Vec3 size, float yawDegrees = 0.0f, float pitchDegrees = 0.0f, float rollDegrees = 0.0f)
{
    OrientedBox b;
    const Quat q = Quat::Euler(pitchDegrees, yawDegrees, rollDegrees);
    b.center = center;
    b.axes[0] = q * Vec3::Right();
    b.axes[1] = q * Vec3::Up();
    b.axes[2] = q * Vec3::Forward();
    b.halfExtents = size * 0.5f;
    return b;
}

struct OverlapCase {
    const char* name;
    OrientedBox a, b;
    bool overlaps;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of OverlapCase;
// failures then show the row's name.
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class OrientedBoxOverlap : public testing::TestWithParam<OverlapCase> {};

TEST_P(OrientedBoxOverlap, MatchesTable)
{
    const OverlapCase& c = GetParam();
    EXPECT_EQ(Overlaps(c.a, c.b), c.overlaps) << c.name;
    // The answer must not depend on which box comes first.
    EXPECT_EQ(Overlaps(c.b, c.a), c.overlaps) << c.name << " (swapped)";
}

const float SQRT2 = 1.41421356f;

// In the long zone rows, the yaw of 90 lays the length of 10 along z: it reaches z = 5 but only x
// = 0.5, so a unit box spanning 4 to 5 is hit on z and missed on x.
INSTANTIATE_TEST_SUITE_P(
    Boxes, OrientedBoxOverlap,
    testing::Values(
        OverlapCase{"same place", Box({0, 0, 0}, {1, 1, 1}), Box({0, 0, 0}, {1, 1, 1}), true},
        OverlapCase{"one inside the other", Box({0, 0, 0}, {10, 10, 10}), Box({1, 2, 3}, {1, 1, 1}), true},
        OverlapCase{"faces touching count", Box({0, 0, 0}, {1, 1, 1}), Box({1, 0, 0}, {1, 1, 1}), true},
        OverlapCase{"a hair apart on x", Box({0, 0, 0}, {1, 1, 1}), Box({1.001f, 0, 0}, {1, 1, 1}), false},
        OverlapCase{"apart on y only", Box({0, 0, 0}, {1, 1, 1}), Box({0, 1.5f, 0}, {1, 1, 1}), false},
        OverlapCase{"apart on z only", Box({0, 0, 0}, {1, 1, 1}), Box({0.2f, 0.2f, -1.2f}, {1, 1, 1}), false},
        // Turned 45 degrees, the diamond's corner reaches sqrt(2)/2 along x.
        OverlapCase{"turned corner reaches", Box({0, 0, 0}, {1, 1, 1}, 45), Box({0.5f + SQRT2 / 2 - 0.01f, 0, 0}, {1, 1, 1}),
                    true},
        OverlapCase{"turned corner falls short", Box({0, 0, 0}, {1, 1, 1}, 45),
                    Box({0.5f + SQRT2 / 2 + 0.01f, 0, 0}, {1, 1, 1}), false},
        // Bounds overlap, boxes do not: a face axis of the turned pair separates them.
        OverlapCase{"diagonal near miss", Box({0, 0, 0}, {1, 1, 1}, 45, 45), Box({1.1f, 1.1f, 0}, {1, 1, 1}, 45, 45),
                    false},
        // No face axis separates these; only the cross product of two edges
        // does (checked by sampling the volumes). Closer, they overlap.
        OverlapCase{"edge against edge near miss", Box({0, 0, 0}, {1, 1, 1}), Box({0.55f, 1.35f, 0}, {1, 1, 1}, 0, 45, 45),
                    false},
        OverlapCase{"edge against edge contact", Box({0, 0, 0}, {1, 1, 1}), Box({0.55f, 1.2f, 0}, {1, 1, 1}, 0, 45, 45),
                    true},
        OverlapCase{"long turned zone", Box({0, 0, 0}, {10, 1, 1}, 90), Box({0, 0, 4.5f}, {1, 1, 1}), true},
        OverlapCase{"long turned zone misses along x", Box({0, 0, 0}, {10, 1, 1}, 90), Box({4.5f, 0, 0}, {1, 1, 1}),
                    false},
        OverlapCase{"flat box of no height", Box({0, 0, 0}, {2, 0, 2}), Box({0, 0, 0}, {1, 1, 1}), true}),
    [](const testing::TestParamInfo<OverlapCase>& info) {
        // Test names may hold only letters, digits and underscores, and must stay unique after
        // this replacement.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(OrientedBoxBounds, HoldTheTurnedBox)
{
    Vec3 min, max;
    // Half extents of 1 turned by 45 degrees reach cos 45 + sin 45 = sqrt(2) along x and z; y
    // keeps 2 - 1 to 2 + 1.
    Box({1, 2, 3}, {2, 2, 2}, 45).Bounds(min, max);
    EXPECT_TRUE(Near(min, {1 - SQRT2, 1, 3 - SQRT2}, 1e-4f));
    EXPECT_TRUE(Near(max, {1 + SQRT2, 3, 3 + SQRT2}, 1e-4f));
}

} // namespace
