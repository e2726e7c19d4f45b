#include <gtest/gtest.h>

#include "game/util/GeneralExtensions.h"

namespace {

struct ShorthandCase {
    float amount;
    const char* text;
};

class ShorthandMoney : public testing::TestWithParam<ShorthandCase> {};

TEST_P(ShorthandMoney, MatchesTable)
{
    const auto [amount, text] = GetParam();
    EXPECT_EQ(GeneralExtensions::ToShorthandMoney(amount, "", ""), text) << amount;
}

// The suffix follows the number of digits: 4 to 6 digits are thousands, 7 are
// millions; the quotient rounds half away from zero.
INSTANTIATE_TEST_SUITE_P(Amounts, ShorthandMoney,
                         testing::Values(ShorthandCase{0, "<b>0</b>"}, ShorthandCase{7, "<b>7</b>"},
                                         ShorthandCase{999, "<b>999</b>"}, ShorthandCase{1000, "<b>1k</b>"},
                                         ShorthandCase{1499, "<b>1k</b>"}, ShorthandCase{1500, "<b>2k</b>"},
                                         ShorthandCase{9999, "<b>10k</b>"}, ShorthandCase{10000, "<b>10k</b>"},
                                         ShorthandCase{999999, "<b>1000k</b>"}, ShorthandCase{1000000, "<b>1m</b>"},
                                         ShorthandCase{9999999, "<b>10m</b>"}));

TEST(ShorthandMoneyText, PrependAndAppendSurroundTheBoldPart)
{
    EXPECT_EQ(GeneralExtensions::ToShorthandMoney(1500, " coins", "$"), "$<b>2k</b> coins");
    EXPECT_EQ(GeneralExtensions::ToShorthandMoney(12), "<b>12</b>");
}

TEST(ShorthandMoneyText, LengthCountsTheShortestText)
{
    // A fraction counts its point and decimals ("49.5" has 4 characters).
    EXPECT_EQ(GeneralExtensions::ShortestTextLength(49.5f), 4);
    EXPECT_EQ(GeneralExtensions::ShortestTextLength(-12.0f), 3);
    // From 10,000,000 on the shortest text uses an exponent ("1E+07").
    EXPECT_EQ(GeneralExtensions::ShortestTextLength(1e7f), 5);
    EXPECT_EQ(GeneralExtensions::ToShorthandMoney(1e7f), "<b>10000k</b>");
}

TEST(ShorthandMoneyText, BillionsTakeTheThirdSuffix)
{
    // "1.2345679E+10": 13 characters, suffix "b".
    EXPECT_EQ(GeneralExtensions::ToShorthandMoney(1.2345679e10f), "<b>12b</b>");
}

} // namespace
