#include <gtest/gtest.h>

#include <vector>

#include "game/mining/MineRules.h"

using engine::Vec3;
using Kind = PickaxeTypes::Pickaxe;

namespace {

struct ReachCase {
    Vec3 crystal;
    bool inReach;
};

class Reach : public testing::TestWithParam<ReachCase> {};

// Miner at the origin with a reach of 2 along X and 1 along Z: a rectangle
// whose edges are out of reach, whatever the height.
TEST_P(Reach, IsAStrictRectangleInTheGroundPlane)
{
    const auto [crystal, inReach] = GetParam();
    EXPECT_EQ(MineRules::InReach(Vec3{0, 0, 0}, crystal, 2.0f, 1.0f), inReach)
        << crystal.x << "," << crystal.y << "," << crystal.z;
}

INSTANTIATE_TEST_SUITE_P(Edges, Reach,
                         testing::Values(ReachCase{{0, 0, 0}, true}, ReachCase{{1.99f, 0, 0.99f}, true},
                                         ReachCase{{2.0f, 0, 0}, false}, ReachCase{{-2.0f, 0, 0}, false},
                                         ReachCase{{0, 0, 1.0f}, false}, ReachCase{{0, 0, -1.0f}, false},
                                         ReachCase{{1.5f, 100.0f, 0.5f}, true},
                                         ReachCase{{-1.5f, -40.0f, -0.5f}, true}));

TEST(MineRulesSort, NearestFirstAndTiesKeepTheirOrder)
{
    const std::vector<Vec3> positions{{3, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {2, 0, 0}};
    std::vector<MineRules::DistanceKey> keys;
    MineRules::SortByDistance(Vec3{0, 0, 0}, positions, keys);
    std::vector<int> order;
    for (const auto& k : keys)
        order.push_back(k.index);
    // Three crystals at distance 1, in their list order, then 2 and 3.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 0}));

    // Sorting again from the same place changes nothing.
    std::vector<Vec3> sorted;
    for (int i : order)
        sorted.push_back(positions[static_cast<size_t>(i)]);
    MineRules::SortByDistance(Vec3{0, 0, 0}, sorted, keys);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i].index, static_cast<int>(i));
}

TEST(MineRulesChoice, TakesTheFirstCrystalInReach)
{
    // Sorted by distance, but the nearest one is beside the miner along Z, out of reach.
    const std::vector<MineRules::Candidate> sorted{{{0, 0, 1.5f}, Kind::Stone}, {{1.6f, 0, 0}, Kind::Stone},
                                                   {{1.7f, 0, 0}, Kind::Stone}};
    EXPECT_EQ(MineRules::ChooseClosest({0, 0, 0}, sorted, 2.0f, 1.0f, false, Kind::Stone), 1);
    EXPECT_EQ(MineRules::ChooseClosest({0, 0, 0}, sorted, 1.0f, 1.0f, false, Kind::Stone), -1);
    EXPECT_EQ(MineRules::ChooseClosest({0, 0, 0}, {}, 2.0f, 1.0f, false, Kind::Stone), -1);
}

TEST(MineRulesChoice, PickaxeDependenceStopsAtTheClosestReachableCrystal)
{
    // The closest reachable crystal needs Gold; the Stone one behind it is never considered.
    const std::vector<MineRules::Candidate> sorted{{{0, 0, 5}, Kind::Diamond}, {{0.5f, 0, 0}, Kind::Gold},
                                                   {{1.0f, 0, 0}, Kind::Stone}};
    EXPECT_EQ(MineRules::ChooseClosest({0, 0, 0}, sorted, 2.0f, 2.0f, true, Kind::Iron), -1);
    EXPECT_EQ(MineRules::ChooseClosest({0, 0, 0}, sorted, 2.0f, 2.0f, true, Kind::Gold), 1);
    EXPECT_EQ(MineRules::ChooseClosest({0, 0, 0}, sorted, 2.0f, 2.0f, false, Kind::Stone), 1);
}

} // namespace
