/*
 * Covers small helpers: frame waits, ranges that compute their values on demand, logging
 * shorthands and the dependency check that disables its component. Tests with components step or
 * inspect a test world, while the range tests need none and count the calls made to their lambdas.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/core/DependencyExtensions.h"
#include "game/core/FrameWaits.h"
#include "game/core/IteratorExtensions.h"
#include "game/core/ObjectExtensions.h"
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
    // Requested before the first step, so it falls due at the end of the second. The three further
    // steps show that it fires once and does not repeat.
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
    // Takes the whole object down, so both waits lose their component: the one whose condition is
    // still false and the one that was due at the next frame end.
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
    EXPECT_EQ(state.use_count(), 1);
}

TEST(IterateOver, IsLazyAndAsksTheCountOncePerWalk)
{
    int countCalls = 0, getterCalls = 0;
    // The count is wrapped in std::function<int()>, so it is a callable to be asked during a walk
    // and not a fixed number. Merely building the range must run neither lambda.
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
    // The second walk starts again at index 0 and asks for the count anew. Two walks make two
    // count calls, not one for each element.
    for (int v : seq)
        got.push_back(v);
    EXPECT_EQ(got, (std::vector<int>{0, 10, 20, 0, 10, 20}));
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
    // The end is taken first here and second in the walk below. In both cases begin() and end()
    // have to share one count, which is why two walks over the same object must add up to 2 calls.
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
    EXPECT_EQ(countCalls, 2) << "one count per walk";

    auto fixed = IteratorExtensions::IterateOver([](int i) { return i; }, 2);
    const auto fixedEnd = fixed.end();
    int walked = 0;
    for (auto f = fixed.begin(); f != fixedEnd; ++f)
        ++walked;
    EXPECT_EQ(walked, 2);
}

TEST_F(WorldTest, LogShorthandsAddNothing)
{
    SceneObject* o = Make("ctx");
    ObjectExtensions::Log(42, o);
    // Works out the line of the very next statement, so the two must stay adjacent or the place
    // compared at the end is wrong.
    const int line = __LINE__ + 1;
    ObjectExtensions::LogWarning("careful");
    // The braces must come out as written, which shows that the text is not treated as a format
    // pattern.
    ObjectExtensions::LogError(std::string("bad {0}"));
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].message, "42");
    EXPECT_EQ(log.entries[0].contextName, "ctx");
    EXPECT_EQ(log.entries[1].level, LogLevel::Warning);
    EXPECT_EQ(log.entries[2].message, "bad {0}");
    // The entry names the caller's place, not the shorthand's.
    EXPECT_EQ(LogPlace(log.entries[1]), "HelpersTest.cpp:" + std::to_string(line));
}

TEST_F(WorldTest, AssignDependencyDisablesWhenMissing)
{
    auto* w = Make("needy")->AddComponent<Waiter>();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    DependencyExtensions::AssignDependency(*w, w);
    EXPECT_TRUE(w->Enabled());
    DependencyExtensions::AssignDependency(*w, nullptr);
#pragma GCC diagnostic pop
    EXPECT_FALSE(w->Enabled());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Dependency could not be found"));
    EXPECT_EQ(log.entries.back().contextName, "needy");
}
