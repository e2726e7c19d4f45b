#include <gtest/gtest.h>

#include <vector>

#include "game/economy/SaleRules.h"

namespace {

struct SaleCase {
    const char* name;
    std::vector<int> values; // one per crystal in the cart
    std::vector<int> bundles;
};

class Sale : public testing::TestWithParam<SaleCase> {};

TEST_P(Sale, TurnsTheCartIntoBundles)
{
    const SaleCase& c = GetParam();
    std::vector<int> bundles{99}; // stale content is replaced
    SaleRules::Bundles(c.values, bundles);
    EXPECT_EQ(bundles, c.bundles);
}

INSTANTIATE_TEST_SUITE_P(
    Carts, Sale,
    testing::Values(SaleCase{"Empty", {}, {}},
                    // 3 crystals priced 5 with a multiplier of 2.
                    SaleCase{"ThreeOfTen", std::vector<int>(3, 10), std::vector<int>(3, 10)},
                    SaleCase{"TenStayApart", std::vector<int>(10, 7), std::vector<int>(10, 7)},
                    // 11 crystals priced 7: 77 shared by 10 bundles, 7 coins dropped.
                    SaleCase{"ElevenShareTen", std::vector<int>(11, 7), std::vector<int>(10, 7)},
                    // Mixed minerals: each crystal keeps its own value.
                    SaleCase{"MixedApart", {5, 20, 5}, {5, 20, 5}},
                    SaleCase{"MixedShared", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 100}, std::vector<int>(10, 15)}),
    [](const testing::TestParamInfo<SaleCase>& info) { return std::string(info.param.name); });

TEST(SaleValue, IsPriceTimesMultiplier) { EXPECT_EQ(SaleRules::CrystalValue(5, 2), 10); }

} // namespace
