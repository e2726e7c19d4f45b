#include <gtest/gtest.h>

#include <memory>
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

// Unsubscribing finds the subscription by its id and tidies the list only
// now and then: whatever the order of the removals, and raises in between,
// the rest are called in the order they subscribed, and what a removed
// callback holds is let go at once.
TEST(EventUnsubscribe, TheRestKeepTheirOrderWhateverTheOrderOfRemovals)
{
    struct Pattern {
        const char* name;
        bool (*gone)(int i, int n); // removed in the first pass
        bool backwards;
    };
    const Pattern patterns[] = {
        {"front half, first first", [](int i, int n) { return i < n / 2; }, false},
        {"back half, last first", [](int i, int n) { return i >= n / 2; }, true},
        {"every other", [](int i, int) { return i % 2 == 0; }, false},
        {"all but the last", [](int i, int n) { return i < n - 1; }, true},
        {"every third, last first", [](int i, int) { return i % 3 == 1; }, true},
    };
    constexpr int N = 100;
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(p.name);
        Event<std::vector<int>&> e;
        std::vector<SubscriptionId> ids;
        const auto held = std::make_shared<int>(0);
        for (int i = 0; i < N; ++i)
            ids.push_back(e.Subscribe([i, held](std::vector<int>& got) { got.push_back(i); }));
        std::vector<int> expected;
        for (int i = 0; i < N; ++i)
            if (!p.gone(i, N))
                expected.push_back(i);
        int removed = 0;
        for (int k = 0; k < N; ++k) {
            const int i = p.backwards ? N - 1 - k : k;
            if (!p.gone(i, N))
                continue;
            e.Unsubscribe(ids[static_cast<size_t>(i)]);
            ++removed;
            EXPECT_EQ(held.use_count(), 1 + N - removed) << "the callback of " << i << " still held";
            if (removed % 17 == 0) { // a raise part way
                std::vector<int> got;
                e.Invoke(got);
                EXPECT_EQ(got.size(), static_cast<size_t>(N - removed));
            }
        }
        EXPECT_EQ(e.Count(), expected.size());
        std::vector<int> got;
        e.Invoke(got);
        EXPECT_EQ(got, expected);
        // Newcomers go last; the survivors can still be found by id.
        const SubscriptionId late = e.Subscribe([](std::vector<int>& g) { g.push_back(-1); });
        e.Unsubscribe(ids[static_cast<size_t>(expected.front())]);
        expected.erase(expected.begin());
        expected.push_back(-1);
        got.clear();
        e.Invoke(got);
        EXPECT_EQ(got, expected);
        e.Unsubscribe(late);
        expected.pop_back();
        if (!expected.empty()) {
            e.Unsubscribe(ids[static_cast<size_t>(expected.front())]); // twice: a second time does nothing
            e.Unsubscribe(ids[static_cast<size_t>(expected.front())]);
            expected.erase(expected.begin());
        }
        EXPECT_EQ(e.Count(), expected.size());
        got.clear();
        e.Invoke(got);
        EXPECT_EQ(got, expected);
    }
}
