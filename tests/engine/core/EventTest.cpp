#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "support/WorldFixture.h"

using namespace engine;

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
    self = nested.Subscribe([&] {
        ++calls;
        nested.Unsubscribe(self);
        nested.Subscribe([&] { ++calls; });
    });
    nested.Invoke();
    EXPECT_EQ(calls, 1);
    nested.Invoke();
    EXPECT_EQ(calls, 2);
    Event<> none;
    none.Invoke(); // no subscribers: nothing happens
}

// The count follows every way a subscription goes, including those made
// while raising, when the list itself is only tidied at the end.
TEST_F(WorldTest, EventCountFollowsSubscribeAndUnsubscribeDuringARaise)
{
    Event<> e;
    std::vector<size_t> seen;
    SceneObject* owner = Make("owner");
    SubscriptionId self = 0, later = 0;
    self = e.Subscribe([&] {
        seen.push_back(e.Count());
        e.Unsubscribe(self);
        e.Unsubscribe(self); // twice: counted once
        seen.push_back(e.Count());
        e.Subscribe([] {});
        e.Unsubscribe(later); // one that has not been called yet this time
        seen.push_back(e.Count());
    });
    later = e.Subscribe([&] { seen.push_back(99); });
    e.Subscribe([&] { seen.push_back(e.Count()); }, owner);
    EXPECT_EQ(e.Count(), 3u);
    e.Invoke();
    // The owned one sees the newcomer and none of the two removed.
    EXPECT_EQ(seen, (std::vector<size_t>{3, 2, 2, 2}));
    EXPECT_EQ(e.Count(), 2u);

    e.Unsubscribe(12345); // unknown: nothing changes
    EXPECT_EQ(e.Count(), 2u);
    // A dead owner's subscription counts until it is dropped.
    world.DestroyImmediate(owner);
    EXPECT_EQ(e.Count(), 2u);
    e.DropOwnersWhere([](const Object&) { return false; });
    EXPECT_EQ(e.Count(), 1u);

    // Cleared during a raise, then subscribed again in the same raise.
    Event<> cleared;
    cleared.Subscribe([&] {
        cleared.Clear();
        seen.assign(1, cleared.Count());
        cleared.Subscribe([] {});
        seen.push_back(cleared.Count());
    });
    cleared.Subscribe([] {});
    cleared.Invoke();
    EXPECT_EQ(seen, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(cleared.Count(), 1u);
}
