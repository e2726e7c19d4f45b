#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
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
    EXPECT_TRUE(MineRules::SortByDistance(Vec3{0, 0, 0}, positions, keys)) << "the order changed";
    std::vector<int> order;
    for (const auto& k : keys)
        order.push_back(k.index);
    // Three crystals at distance 1, in their list order, then 2 and 3.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 0}));

    // Sorting again from the same place changes nothing.
    std::vector<Vec3> sorted;
    for (int i : order)
        sorted.push_back(positions[static_cast<size_t>(i)]);
    EXPECT_FALSE(MineRules::SortByDistance(Vec3{0, 0, 0}, sorted, keys)) << "nothing to reorder";
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i].index, static_cast<int>(i)) << "sorted position " << i;
}

// The order the zone must keep: a stable sort of the list by distance.
std::vector<int> StableOrder(Vec3 from, const std::vector<Vec3>& positions)
{
    std::vector<int> order(positions.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    const auto distance = [&](int i) {
        const float d = Vec3::Distance(from, positions[static_cast<size_t>(i)]);
        return std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
    return order;
}

// `changed`: what the sort said of the order.
std::vector<int> SortedOrder(Vec3 from, const std::vector<Vec3>& positions, bool* changed = nullptr)
{
    std::vector<MineRules::DistanceKey> keys;
    const bool moved = MineRules::SortByDistance(from, positions, keys);
    if (changed)
        *changed = moved;
    std::vector<int> order;
    for (const auto& k : keys)
        order.push_back(k.index);
    return order;
}

// Crystals on a lattice, so that many lie at exactly the same distance from
// a miner standing on a lattice point (3-4-5 triangles and mirror images).
std::vector<Vec3> Lattice(int side, unsigned seed)
{
    std::vector<Vec3> positions;
    for (int x = -side; x <= side; ++x)
        for (int z = -side; z <= side; ++z)
            positions.push_back({static_cast<float>(x), 0, static_cast<float>(z)});
    std::mt19937 rng(seed);
    std::shuffle(positions.begin(), positions.end(), rng);
    return positions;
}

TEST(MineRulesSort, GivesTheStableSortsOrderWhateverTheInput)
{
    struct Case {
        const char* name;
        std::vector<Vec3> positions;
    };
    std::vector<Vec3> reversed = Lattice(12, 1);
    std::sort(reversed.begin(), reversed.end(),
              [](Vec3 a, Vec3 b) { return Vec3::Distance({}, a) > Vec3::Distance({}, b); });
    std::vector<Vec3> broken = Lattice(3, 2);
    broken[5].x = std::numeric_limits<float>::quiet_NaN();
    broken[9].z = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases{
        {"empty", {}},
        {"one", {{1, 0, 1}}},
        {"shuffled lattice", Lattice(12, 3)},
        {"farthest first", reversed},
        {"all at one distance", {{0, 0, 2}, {2, 0, 0}, {0, 0, -2}, {-2, 0, 0}, {0, 2, 0}}},
        {"positions that are not numbers", broken},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortedOrder({}, c.positions), StableOrder({}, c.positions)) << c.name;
}

// The zone sorts its list where the miner stands, keeps the sorted list, and
// sorts it again a step later: nearly sorted input, with ties on the lattice.
TEST(MineRulesSort, StepAfterStepTheListMatchesAStableSort)
{
    std::vector<Vec3> positions = Lattice(15, 4);
    Vec3 miner{0, 0, 0};
    for (int step = 0; step < 60; ++step) {
        // Every fourth step on a lattice point (ties), the others in between.
        miner = step % 4 == 0 ? Vec3{static_cast<float>(step / 4 - 7), 0, 1} : miner + Vec3{0.25f, 0, 0.01f};
        bool changed = false;
        const std::vector<int> order = SortedOrder(miner, positions, &changed);
        ASSERT_EQ(order, StableOrder(miner, positions)) << "step " << step;
        // The zone keeps its list as it is when the sort says nothing moved.
        ASSERT_EQ(changed, !std::is_sorted(order.begin(), order.end())) << "step " << step;
        std::vector<Vec3> next;
        for (int i : order)
            next.push_back(positions[static_cast<size_t>(i)]);
        positions.swap(next);
    }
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
