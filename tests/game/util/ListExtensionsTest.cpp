/*
 * Tests for picking random entries from lists, arrays and maps, and for shuffling a list. Picks
 * are repeated under a fixed seed and gathered in sets, which are then compared with the full
 * contents. Empty containers must give the default value and a log line, and a shuffle must return
 * a reordered copy.
 */
#include "game/util/ListExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/Random.h"
#include "game/util/ArrayExtensions.h"
#include "support/WorldFixture.h"

namespace {

// Every element turns up, and nothing else does.
TEST(RandomPicks, ReachEveryElementAndNothingElse)
{
    engine::Random::InitState(11);
    const std::vector<int> list{3, 5, 7};
    const int array[] = {1, 2};
    const std::map<std::string, int> dict{{"a", 1}, {"b", 2}, {"c", 3}};
    std::set<int> fromList, fromArray, values;
    std::set<std::string> keys;
    // With 200 draws from at most three choices, a fair pick has a negligible chance of missing
    // one, and the seed makes the outcome repeatable.
    for (int i = 0; i < 200; ++i) {
        fromList.insert(ListExtensions::GetRandomElement(list));
        fromArray.insert(ArrayExtensions::GetRandomElement(array));
        keys.insert(ListExtensions::GetRandomKey(dict));
        values.insert(ListExtensions::GetRandomValue(dict));
        const auto [key, value] = ListExtensions::GetRandomKeyValuePair(dict);
        EXPECT_EQ(dict.at(key), value); // one position for both
    }
    EXPECT_EQ(fromList, (std::set<int>{3, 5, 7}));
    EXPECT_EQ(fromArray, (std::set<int>{1, 2}));
    EXPECT_EQ(keys, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(values, (std::set<int>{1, 2, 3}));
}

class EmptyPicks : public WorldTest {};

TEST_F(EmptyPicks, GiveTheEmptyValueAndSaySo)
{
    EXPECT_EQ(ListExtensions::GetRandomElement(std::vector<int>{}), 0);
    EXPECT_EQ(ListExtensions::GetRandomKey(std::map<std::string, int>{}), "");
    EXPECT_EQ(ArrayExtensions::GetRandomElement(std::span<const int>{}), 0);
    // One message from each of the three calls above.
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "is empty"), 3);
}

TEST(Shuffle, KeepsTheElementsAndLeavesTheListAlone)
{
    engine::Random::InitState(2);
    std::vector<int> list(20);
    for (int i = 0; i < 20; ++i)
        list[static_cast<size_t>(i)] = i;
    const std::vector<int> before = list;
    const std::vector<int> shuffled = ListExtensions::Shuffle(list);
    EXPECT_EQ(list, before);
    // A shuffle may by chance return the same order, so this check leans on the fixed seed.
    EXPECT_NE(shuffled, before);
    // The input is 0 to 19 in ascending order, so sorting the result gives it back only if nothing
    // was lost or doubled.
    std::vector<int> sorted = shuffled;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, before);
    EXPECT_TRUE(ListExtensions::Shuffle(std::vector<int>{}).empty());
}

} // namespace
