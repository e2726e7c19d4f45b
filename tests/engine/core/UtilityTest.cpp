/*
 * Checks the random generators, events and the queue that hands work to the main thread. Each test
 * counts or records what happens and compares it with the bounds, order or moment expected.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Event.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "support/WorldFixture.h"

using namespace engine;

TEST(Random, SameSeedSameNumbers)
{
    RandomGenerator a(42), b(42), c(43);
    // Two seeds may agree on a single draw, so one difference among the 100 is enough.
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        differs |= x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, RangesKeepTheirBounds)
{
    RandomGenerator r(7);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        // The upper bound is exclusive for integers, giving 2, 3 or 4, while the float range below
        // may reach both ends.
        const int v = r.Range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5);
        ++seen[v - 2];
        const float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    for (int s : seen)
        EXPECT_GT(s, 800) << "roughly uniform";
    EXPECT_EQ(r.Range(4, 4), 4) << "an empty range gives its minimum";
    Random::InitState(9);
    const int first = Random::Range(0, 100);
    Random::InitState(9);
    EXPECT_EQ(Random::Range(0, 100), first);
}

TEST_F(WorldTest, EventsCallInOrderAndSkipDeadOwners)
{
    Event<int> e;
    std::vector<std::string> got;
    SceneObject* owner = Make("owner");
    e.Subscribe([&](int v) { got.push_back("a" + std::to_string(v)); });
    const SubscriptionId b = e.Subscribe([&](int v) { got.push_back("b" + std::to_string(v)); });
    e.Subscribe([&](int v) { got.push_back("owned" + std::to_string(v)); }, owner);
    e.Invoke(1);
    e.Unsubscribe(b);
    world.DestroyImmediate(owner);
    e.Invoke(2);
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "b1", "owned1", "a2"}));

    // Subscribing or unsubscribing while raising is safe; newcomers wait for the next raise.
    Event<> nested;
    int calls = 0;
    SubscriptionId self = 0;
    // The handler captures the id by reference, because it is assigned only after Subscribe
    // returns.
    self = nested.Subscribe([&] {
        ++calls;
        nested.Unsubscribe(self);
        nested.Subscribe([&] { ++calls; });
    });
    nested.Invoke();
    EXPECT_EQ(calls, 1);
    nested.Invoke();
    // The first handler has removed itself, so only the newcomer adds to the count.
    EXPECT_EQ(calls, 2);
    Event<> none;
    none.Invoke(); // no subscribers: nothing happens
}

TEST_F(WorldTest, WorkPostedFromAnotherThreadRunsAtTheNextFrame)
{
    int ran = 0;
    std::thread worker([&] { MainThreadQueue::Get().Post([&] { ++ran; }); });
    // Joining first makes sure the work is already posted when the count is checked.
    worker.join();
    EXPECT_EQ(ran, 0);
    Step();
    EXPECT_EQ(ran, 1);
    Step();
    EXPECT_EQ(ran, 1);
}
