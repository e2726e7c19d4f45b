/*
 * Tests for a dictionary that keeps its entries three ways: dict maps keys to values, list holds
 * the pairs in stored order, and indexByKey gives each key's position in that list. The list is
 * what is read from and written to JSON, and OnAfterDeserialize() builds the other two from it, so
 * it has to run after a read or after the list is filled directly. The later tests change entries
 * through Add, Set, Remove and Clear and check that the three still agree.
 */
#include "game/util/GenericDictionary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/FieldCodec.h"

namespace {

using Dict = GenericDictionary<std::string, int>;
using Pair = Dict::KeyValuePair;

// Copies the pairs into std::pair, whose equality lets a test compare the whole list, order
// included, in one step.
std::vector<std::pair<std::string, int>> ListOf(const Dict& d)
{
    std::vector<std::pair<std::string, int>> out;
    for (const Pair& p : d.list)
        out.emplace_back(p.Key, p.Value);
    return out;
}

// The invariant: every key of the dictionary names its own entry in the list.
void ExpectPositionsMatch(const Dict& d)
{
    // Equal sizes rule out a key of dict that has no position, which the loop alone would not
    // notice.
    EXPECT_EQ(d.indexByKey.size(), d.dict.size());
    for (const auto& [key, index] : d.indexByKey) {
        // A negative index fails here too, as the cast turns it into a huge number. The fatal
        // check leaves the helper before the list is read out of range.
        ASSERT_LT(static_cast<size_t>(index), d.list.size()) << key;
        EXPECT_EQ(d.list[static_cast<size_t>(index)].Key, key);
        EXPECT_EQ(d.list[static_cast<size_t>(index)].Value, d.dict.at(key));
    }
}

// Read from a file: the first entry of a key wins; repeats stay in the list.
TEST(GenericDictionary, ReadFromAFileTheFirstEntryOfAKeyWins)
{
    Dict d;
    const auto json = nlohmann::json::parse(R"({"list": [{"Key": "a", "Value": 1}, {"Key": "b", "Value": 2},
                                                         {"Key": "a", "Value": 3}]})");
    engine::FieldError error;
    ASSERT_TRUE(engine::ReadValue(json, engine::ValueTypeOf<Dict>(), &d, {}, "", error)) << error.what;
    d.OnAfterDeserialize();
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d["a"], 1);
    EXPECT_EQ(d["b"], 2);
    // The second "a", at position 2, does not displace 0 as the position of that key.
    EXPECT_EQ(d.indexByKey, (std::map<std::string, int>{{"a", 0}, {"b", 1}}));
    EXPECT_EQ(ListOf(d).size(), 3u);
    // And written back as it was read.
    EXPECT_EQ(engine::WriteValue(engine::ValueTypeOf<Dict>(), &d), json);
}

TEST(GenericDictionary, NullKeysStayInTheListOnly)
{
    int x = 0;
    GenericDictionary<int*, int> d;
    d.list = {{nullptr, 1}, {&x, 2}};
    d.OnAfterDeserialize();
    EXPECT_EQ(d.Count(), 1);
    // The null entry still takes up position 0, so the real key is at 1.
    EXPECT_EQ(d.indexByKey.at(&x), 1);
}

TEST(GenericDictionary, SetReplacesInPlaceOrAppends)
{
    Dict d;
    d.Add("a", 1);
    d.Add("b", 2);
    d.Set("a", 10);
    d.Set("c", 3);
    EXPECT_EQ(ListOf(d), (std::vector<std::pair<std::string, int>>{{"a", 10}, {"b", 2}, {"c", 3}}));
    ExpectPositionsMatch(d);
}

TEST(GenericDictionary, RemoveMovesLaterPositionsDown)
{
    Dict d;
    d.Add("a", 1);
    d.Add(Pair{"b", 2});
    d.Add("c", 3);
    EXPECT_TRUE(d.Remove("a"));
    EXPECT_FALSE(d.Remove("a"));
    // With the first entry gone, "b" drops from 1 to 0 and "c" from 2 to 1. A stale 2 would make
    // the Set below reach past the end of the two-entry list.
    EXPECT_EQ(d.indexByKey, (std::map<std::string, int>{{"b", 0}, {"c", 1}}));
    d.Set("c", 30);
    EXPECT_EQ(ListOf(d), (std::vector<std::pair<std::string, int>>{{"b", 2}, {"c", 30}}));
    ExpectPositionsMatch(d);

    // A pair is removed only with its value.
    EXPECT_FALSE(d.Remove(Pair{"b", 3}));
    EXPECT_TRUE(d.Contains(Pair{"b", 2}));
    EXPECT_TRUE(d.Remove(Pair{"b", 2}));
    EXPECT_EQ(ListOf(d), (std::vector<std::pair<std::string, int>>{{"c", 30}}));
    ExpectPositionsMatch(d);

    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_TRUE(d.list.empty());
    EXPECT_TRUE(d.indexByKey.empty());
}

TEST(GenericDictionary, ADuplicateAddFailsAndChangesNothing)
{
    Dict d;
    d.Add("a", 1);
    EXPECT_THROW(d.Add("a", 2), std::invalid_argument);
    EXPECT_EQ(d["a"], 1);
    EXPECT_EQ(d.list.size(), 1u);
    EXPECT_THROW((void)d["missing"], std::out_of_range);
    // Starts at 7 so that a failed lookup can be seen to leave the variable as it was.
    int value = 7;
    EXPECT_FALSE(d.TryGetValue("missing", value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(d.TryGetValue("a", value));
    EXPECT_EQ(value, 1);
}

TEST(GenericDictionary, CopyToChecksItsArguments)
{
    Dict d;
    d.Add("b", 2);
    d.Add("a", 1);
    // Three slots and a start at 1 leave exactly enough room for the two entries. A start at 2
    // leaves one slot, which is the failure checked further down.
    std::vector<Pair> out(3);
    d.CopyTo(&out, 1);
    EXPECT_EQ(out[1].Key, "a"); // the dictionary's order
    EXPECT_EQ(out[2].Key, "b");

    // Hands back the exception's text so that the wording can be compared; EXPECT_THROW checks
    // only the type.
    const auto message = [&](std::vector<Pair>* array, int index) {
        try {
            d.CopyTo(array, index);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(nullptr, 0), "The array cannot be null.");
    EXPECT_EQ(message(&out, -1), "The starting array index cannot be negative.");
    EXPECT_EQ(message(&out, 2), "The destination array has fewer elements than the collection.");
    EXPECT_THROW(d.CopyTo(&out, -1), std::out_of_range);
    EXPECT_THROW(d.CopyTo(nullptr, 0), std::invalid_argument);
}

} // namespace
