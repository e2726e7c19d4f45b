#include <gtest/gtest.h>

#include <vector>

#include "game/economy/StackRules.h"

using StackRules::Entry;
using StackRules::Placement;
using StackRules::Side;

namespace {

constexpr float BASE = 1.0f; // the stack point's world height

// The stack's counters and list, landing every placed crystal at once, at
// the height the placement gives (a world height: the column base adds none).
struct StackModel {
    int stackCount = 0;
    float zCount = 0;
    bool owes = false;
    std::vector<int> rowSlots;
    std::vector<Entry> list;
    int maxPerRaw = 4;

    StackRules::Counters Counters() { return {stackCount, zCount, owes, rowSlots}; }

    Placement Add(bool large, float stackHeight = 0.1f)
    {
        const Placement p = StackRules::Place(Counters(), maxPerRaw, list, large, stackHeight, BASE);
        const Entry e{large, stackHeight, p.height};
        if (p.fillAfter >= 0)
            list.insert(list.begin() + p.fillAfter + 1, e);
        else
            list.insert(list.end(), large ? 2 : 1, e);
        return p;
    }
    // The unload of the top crystal.
    void Unload()
    {
        const bool large = list.back().isLarge;
        for (int i = 0; i < (large ? 2 : 1); ++i) {
            StackRules::GiveBackSlot(Counters(), maxPerRaw);
            list.pop_back();
        }
    }
};

TEST(StackPlacement, NormalCrystalsAlternateLeftAndRight)
{
    StackModel stack;
    const Placement first = stack.Add(false, 0.1f);
    EXPECT_EQ(first.side, Side::Left);
    EXPECT_FLOAT_EQ(first.height, BASE);
    EXPECT_EQ(stack.stackCount, 1);

    // Same level, beside the first: its landed height and no stack heights.
    const Placement second = stack.Add(false, 0.2f);
    EXPECT_EQ(second.side, Side::Right);
    EXPECT_FLOAT_EQ(second.height, stack.list[0].height);

    // A new level on the left: the second's landed height plus both stack heights.
    const Placement third = stack.Add(false, 0.3f);
    EXPECT_EQ(third.side, Side::Left);
    EXPECT_FLOAT_EQ(third.height, stack.list[1].height + 0.2f + 0.3f);
    EXPECT_EQ(stack.stackCount, 3);
}

TEST(StackPlacement, LargeCrystalTakesAWholeLevelInTheCentre)
{
    StackModel stack;
    const Placement p = stack.Add(true);
    EXPECT_EQ(p.side, Side::Centre);
    EXPECT_FLOAT_EQ(p.height, BASE);
    EXPECT_EQ(stack.stackCount, 2);
    EXPECT_FALSE(stack.owes);
    EXPECT_EQ(stack.list.size(), 2u);
}

TEST(StackPlacement, HoleBesideALargeCrystalIsFilledByTheNextNormalOne)
{
    StackModel stack;
    stack.maxPerRaw = 10;
    stack.Add(false, 0.1f);
    const Placement large = stack.Add(true, 0.5f);
    EXPECT_EQ(large.side, Side::Centre);
    EXPECT_EQ(stack.stackCount, 3); // slot 1 skipped
    // On level 1: the first crystal's height plus both stack heights.
    EXPECT_FLOAT_EQ(large.height, stack.list[0].height + 0.1f + 0.5f);

    const Placement filler = stack.Add(false, 0.1f);
    EXPECT_EQ(filler.fillAfter, 0);
    EXPECT_EQ(filler.side, Side::Right);
    EXPECT_FLOAT_EQ(filler.height, stack.list[0].height);
    EXPECT_EQ(stack.stackCount, 4);
    ASSERT_EQ(stack.list.size(), 4u);
    EXPECT_FALSE(stack.list[1].isLarge); // inserted right after the first crystal
    EXPECT_TRUE(stack.list[3].isLarge);

    // The next one starts level 2 on the left, on top of the large crystal.
    const Placement next = stack.Add(false, 0.1f);
    EXPECT_EQ(next.side, Side::Left);
    EXPECT_EQ(next.fillAfter, -1);
    EXPECT_FLOAT_EQ(next.height, stack.list[3].height + 0.5f + 0.1f);
}

TEST(StackPlacement, TwoLargeCrystalsAfterANormalOneLeaveTheHoleForTheNextNormal)
{
    StackModel stack;
    stack.maxPerRaw = 10;
    stack.Add(false);
    stack.Add(true);
    stack.Add(true);
    EXPECT_EQ(stack.stackCount, 5);
    const Placement filler = stack.Add(false);
    EXPECT_EQ(filler.fillAfter, 0);
    EXPECT_EQ(filler.side, Side::Right);
}

TEST(StackPlacement, AFullRowStartsTheNextOneAtTheBase)
{
    StackModel stack;
    for (int i = 0; i < 4; ++i)
        stack.Add(false);
    const Placement p = stack.Add(false);
    EXPECT_EQ(stack.zCount, 1.0f);
    EXPECT_EQ(stack.stackCount, 1);
    EXPECT_EQ(p.side, Side::Left);
    EXPECT_FLOAT_EQ(p.height, BASE);
    EXPECT_EQ(stack.rowSlots, std::vector<int>{4});
    // The second crystal of row 1 references list entries from the start of
    // the list, i.e. the first row's.
    const Placement q = stack.Add(false);
    EXPECT_FLOAT_EQ(q.height, stack.list[0].height);
}

TEST(StackPlacement, HolderCarriesTheLevelOfTheNewestEntry)
{
    EXPECT_EQ(StackRules::HolderIndex(1), 0);
    EXPECT_EQ(StackRules::HolderIndex(2), 0);
    EXPECT_EQ(StackRules::HolderIndex(3), 1);
    EXPECT_EQ(StackRules::HolderIndex(4), 1);
}

TEST(StackUnload, StepsBackAcrossARowBoundary)
{
    StackModel stack;
    for (int i = 0; i < 5; ++i)
        stack.Add(false);
    stack.Unload();
    EXPECT_EQ(stack.stackCount, 0);
    EXPECT_EQ(stack.zCount, 1.0f);
    stack.Unload(); // steps back to row 0 first
    EXPECT_EQ(stack.zCount, 0.0f);
    EXPECT_EQ(stack.stackCount, 3);
}

TEST(StackUnload, AnOverfilledRowUnloadsToAnEmptyStack)
{
    // Three normal crystals, then a large one over the last free slot of the
    // row: the row holds 5 slots for a row size of 4. Then a full second row.
    StackModel stack;
    for (int i = 0; i < 3; ++i)
        stack.Add(false);
    stack.Add(true);
    EXPECT_EQ(stack.stackCount, 5);
    for (int i = 0; i < 4; ++i)
        stack.Add(false);
    EXPECT_EQ(stack.rowSlots, std::vector<int>{5});
    while (!stack.list.empty()) {
        stack.Unload();
        ASSERT_GE(stack.stackCount, 0);
    }
    EXPECT_EQ(stack.stackCount, 0);
    EXPECT_EQ(stack.zCount, 0.0f);
    EXPECT_TRUE(stack.rowSlots.empty());
}

TEST(StackUnload, GivingBackFromAnEmptyStackStaysAtZero)
{
    StackModel stack;
    StackRules::GiveBackSlot(stack.Counters(), stack.maxPerRaw);
    EXPECT_EQ(stack.stackCount, 0);
    EXPECT_EQ(stack.zCount, 0.0f);
}

} // namespace
