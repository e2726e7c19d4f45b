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
