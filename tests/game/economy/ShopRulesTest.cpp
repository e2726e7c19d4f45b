/*
 * Checks the shop's price, text and level rules as plain functions on literal values, without a
 * scene or stored data.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/economy/ShopRules.h"

namespace {

TEST(ShopPrices, NextLevelPriceAndAffordability)
{
    const std::vector<float> prices{100, 150.5f};
    float price = 0;
    // The price of the next level sits at the index of the current one: at level 1 of 2 it is
    // prices[1].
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

// newLevel is the level the new kind already has, to which oldLevel is added.
struct CarryCase {
    int oldLevel, newLevel, newMax, expected;
};

class CarriedLevels : public testing::TestWithParam<CarryCase> {};

TEST_P(CarriedLevels, RiseByTheOldLevelCappedAtTheMaximum)
{
    const auto [oldLevel, newLevel, newMax, expected] = GetParam();
    EXPECT_EQ(ShopRules::CarriedLevel(oldLevel, newLevel, newMax), expected);
}

// The third case gives 0 + 3 = 3, cut to the maximum of 2; the fourth 1 + 3 = 4, under its cap of
// 5; the last 5 + 5 = 10, cut to 5.
INSTANTIATE_TEST_SUITE_P(Levels, CarriedLevels,
                         testing::Values(CarryCase{0, 0, 5, 0}, CarryCase{2, 0, 5, 2}, CarryCase{3, 0, 2, 2},
                                         CarryCase{3, 1, 5, 4}, CarryCase{5, 5, 5, 5}));

} // namespace
