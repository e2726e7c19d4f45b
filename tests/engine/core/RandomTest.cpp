/*
 * Pins the generator's repeatability for a given seed and its bounds: an integer range leaves out
 * its maximum, a float range may reach it.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"

using namespace engine;

TEST(Random, SameSeedSameNumbers)
{
    RandomGenerator a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        // Gathered over 100 draws, because different seeds may still agree on a single one.
        differs |= x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, RangesKeepTheirBounds)
{
    RandomGenerator r(7);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        const int v = r.Range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5);
        ++seen[v - 2];
        const float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    // 3000 draws over three values average 1000 each, so 800 leaves room for chance.
    for (int s : seen)
        EXPECT_GT(s, 800) << "roughly uniform";
    EXPECT_EQ(r.Range(4, 4), 4) << "an empty range gives its minimum";
    Random::InitState(9);
    const int first = Random::Range(0, 100);
    Random::InitState(9);
    EXPECT_EQ(Random::Range(0, 100), first);
}
