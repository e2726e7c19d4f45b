/*
 * Checks that a sequence from IterateOver runs neither callback until it is walked, asks for the
 * count afresh in each walk, and gives the same values whether begin() or end() is taken first.
 */
#include <gtest/gtest.h>

#include "game/core/IteratorExtensions.h"

TEST(IterateOver, IsLazyAndAsksTheCountOncePerWalk)
{
    int countCalls = 0, getterCalls = 0;
    auto seq = IteratorExtensions::IterateOver(
        [&](int i) {
            ++getterCalls;
            return i * 10;
        },
        std::function<int()>([&] {
            ++countCalls;
            return 3;
        }));
    EXPECT_EQ(countCalls, 0);
    EXPECT_EQ(getterCalls, 0);
    std::vector<int> got;
    for (int v : seq)
        got.push_back(v);
    for (int v : seq)
        got.push_back(v);
    EXPECT_EQ(got, (std::vector<int>{0, 10, 20, 0, 10, 20}));
    // Two loops over the same seq ask twice; a count kept from the first walk would leave this at
    // 1.
    EXPECT_EQ(countCalls, 2);

    int fixedCalls = 0;
    for (int v : IteratorExtensions::IterateOver([&](int i) { ++fixedCalls; return i; }, -2))
        (void)v;
    EXPECT_EQ(fixedCalls, 0) << "a count of 0 or less yields nothing";
}

// A range is the same whichever of begin() and end() is taken first, as
// std::ranges and hand-written loops do.
TEST(IterateOver, EndTakenBeforeBeginGivesTheSameRange)
{
    int countCalls = 0;
    auto seq = IteratorExtensions::IterateOver([](int i) { return i + 1; }, std::function<int()>([&] {
                                                   ++countCalls;
                                                   return 3;
                                               }));
    std::vector<int> endFirst;
    // This end is held through the whole walk, so it must compare correctly with an iterator made
    // after it.
    const auto stop = seq.end();
    for (auto it = seq.begin(); it != stop; ++it)
        endFirst.push_back(*it);
    std::vector<int> beginFirst;
    auto it = seq.begin();
    const auto last = seq.end();
    for (; it != last; ++it)
        beginFirst.push_back(*it);
    EXPECT_EQ(endFirst, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(beginFirst, endFirst);
    // One walk in each order makes 2; if begin() and end() each asked for the count, the two walks
    // would make 4.
    EXPECT_EQ(countCalls, 2) << "one count per walk";

    auto fixed = IteratorExtensions::IterateOver([](int i) { return i; }, 2);
    const auto fixedEnd = fixed.end();
    int walked = 0;
    for (auto f = fixed.begin(); f != fixedEnd; ++f)
        ++walked;
    EXPECT_EQ(walked, 2);
}
