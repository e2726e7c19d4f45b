/*
 * Drives frame-based waits by stepping the test world by hand: callbacks must run after the right
 * number of steps, and destroying the waiting component must both cancel its callbacks and free
 * what they captured.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/core/FrameWaits.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
class Waiter : public Component {
    ENGINE_OBJECT(Waiter)
};
} // namespace
ENGINE_DEFINE_TYPE(Waiter, Component) {}

TEST_F(WorldTest, WaitForFramesCountsFrameEnds)
{
    auto* w = Make()->AddComponent<Waiter>();
    int now = 0, two = 0;
    FrameWaits::WaitForFrames(*w, [&] { ++now; }, 0);
    EXPECT_EQ(now, 1) << "no frames to wait: called inside the call";
    FrameWaits::WaitForFrames(*w, [&] { ++two; }, 2);
    FrameWaits::WaitForFrames(*w, nullptr, 2); // no callback: nothing to call
    Step();
    EXPECT_EQ(two, 0);
    Step();
    EXPECT_EQ(two, 1);
    Step(3);
    EXPECT_EQ(two, 1);
}

TEST_F(WorldTest, FrameWaitsStopWithTheirComponent)
{
    auto* w = Make()->AddComponent<Waiter>();
    int called = 0;
    bool ready = false;
    FrameWaits::WaitUntil(*w, [&] { return ready; }, [&] { ++called; });
    FrameWaits::WaitForFrame(*w, [&] { ++called; });
    // Destroyed while the condition is still false, so a wait that outlived its component would
    // raise called in the steps below.
    world.DestroyImmediate(&w->GetObject());
    ready = true;
    Step(3);
    EXPECT_EQ(called, 0);
}

TEST_F(WorldTest, WaitUntilReleasesWhatItsConditionOwns)
{
    auto* w = Make()->AddComponent<Waiter>();
    auto state = std::make_shared<int>(0);
    FrameWaits::WaitUntil(*w, [state] { return *state > 0; }, [state] { ++*state; });
    Step();
    world.DestroyImmediate(w);
    // Both lambdas hold a copy by value, so a count of 1 means that neither is stored any longer.
    EXPECT_EQ(state.use_count(), 1);
}
