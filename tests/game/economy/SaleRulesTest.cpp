#include <gtest/gtest.h>

#include <vector>

#include "game/economy/SaleRules.h"
#include "game/economy/ShopRules.h"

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

TEST(ShopPrices, NextLevelPriceAndAffordability)
{
    const std::vector<float> prices{100, 150.5f};
    float price = 0;
    ASSERT_TRUE(ShopRules::NextLevelPrice(1, 2, prices, price));
    EXPECT_FLOAT_EQ(price, 150.5f);
    EXPECT_FALSE(ShopRules::NextLevelPrice(2, 2, prices, price));  // at the maximum
    EXPECT_FALSE(ShopRules::NextLevelPrice(3, 2, prices, price));  // past it (damaged store)
    EXPECT_FALSE(ShopRules::NextLevelPrice(1, 5, std::vector<float>{100.0f}, price)); // the table is short
    EXPECT_TRUE(ShopRules::CanAfford(100.0f, 100.0f));
    EXPECT_FALSE(ShopRules::CanAfford(99.5f, 100.0f));
}

TEST(ShopPrices, Texts)
{
    const std::vector<float> prices{150, 12.5f};
    EXPECT_EQ(ShopRules::UpgradePriceText(0, 2, prices), "150$");
    EXPECT_EQ(ShopRules::UpgradePriceText(1, 2, prices), "12.5$");
    EXPECT_EQ(ShopRules::UpgradePriceText(2, 2, prices), "Maxed");
    EXPECT_EQ(ShopRules::PickaxePriceText(250), "250$");
}

struct CarryCase {
    int oldLevel, newLevel, newMax, expected;
};

class CarriedLevels : public testing::TestWithParam<CarryCase> {};

TEST_P(CarriedLevels, RiseByTheOldLevelCappedAtTheMaximum)
{
    const auto [oldLevel, newLevel, newMax, expected] = GetParam();
    EXPECT_EQ(ShopRules::CarriedLevel(oldLevel, newLevel, newMax), expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, CarriedLevels,
                         testing::Values(CarryCase{0, 0, 5, 0}, CarryCase{2, 0, 5, 2}, CarryCase{3, 0, 2, 2},
                                         CarryCase{3, 1, 5, 4}, CarryCase{5, 5, 5, 5}));

} // namespace
