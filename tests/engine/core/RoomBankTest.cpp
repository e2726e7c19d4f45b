// The bank of list storage: which kept storage a list gets, that its items
// survive the move, and what the bank refuses to keep.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/RoomBank.h"

using engine::RoomBank;

namespace {

struct GrowCase {
    const char* name;
    std::vector<size_t> kept; // capacities given to the bank, in order
    size_t items;             // the list's items before it grows
    size_t wanted;
    size_t capacity;          // the list's capacity afterwards
    size_t keptAfter;         // lists the bank holds afterwards
};

class RoomBankGrow : public testing::TestWithParam<GrowCase> {};

TEST_P(RoomBankGrow, TakesTheSmallestKeptStorageThatFitsAndKeepsTheItems)
{
    const GrowCase& c = GetParam();
    RoomBank<int> bank(8);
    for (size_t capacity : c.kept) {
        std::vector<int> v;
        v.reserve(capacity);
        v.push_back(99); // a given list's items are not handed on
        bank.Give(v);
        EXPECT_EQ(v.capacity(), 0u);
    }
    std::vector<int> list;
    for (size_t i = 0; i < c.items; ++i)
        list.push_back(static_cast<int>(i));
    const size_t before = list.capacity();
    bank.Grow(list, c.wanted);
    EXPECT_EQ(list.capacity(), c.capacity);
    ASSERT_EQ(list.size(), c.items);
    for (size_t i = 0; i < c.items; ++i)
        EXPECT_EQ(list[i], static_cast<int>(i));
    EXPECT_EQ(bank.Kept(), c.keptAfter) << "storage it had before (" << before << ") goes into the bank";
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomBankGrow,
    testing::Values(
        GrowCase{"EmptyBankGrowsAsAVector", {}, 0, 5, 5, 0},
        GrowCase{"EmptyBankDoublesAFullList", {}, 4, 5, 8, 0},
        GrowCase{"SmallestClassThatFits", {64, 8, 16}, 0, 6, 8, 2},
        GrowCase{"AClassTooSmallIsPassedOver", {5, 32}, 0, 6, 32, 1},
        GrowCase{"ItemsMoveAndTheOldStorageIsKept", {16}, 3, 9, 16, 1},
        GrowCase{"RoomEnoughAlreadyChangesNothing", {64}, 2, 2, 2, 1}),
    [](const testing::TestParamInfo<GrowCase>& i) { return i.param.name; });

TEST(RoomBank, KeepsAtMostItsLimitPerClassAndNothingPastTheLargestClass)
{
    RoomBank<char> bank(2);
    for (int i = 0; i < 3; ++i) {
        std::vector<char> v(10);
        bank.Give(v);
    }
    EXPECT_EQ(bank.Kept(), 2u);
    std::vector<char> huge;
    huge.reserve(size_t{1} << RoomBank<char>::CLASSES);
    bank.Give(huge);
    EXPECT_EQ(bank.Kept(), 2u);
    EXPECT_EQ(huge.capacity(), 0u);

    bank.Fill(5, 100); // two fit in the class
    EXPECT_EQ(bank.Kept(), 4u);
}

} // namespace
