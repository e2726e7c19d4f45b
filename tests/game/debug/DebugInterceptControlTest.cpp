#include "game/debug/DebugInterceptControl.h"

#include <thread>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class ConsoleTest : public WorldTest {
protected:
    // A console with its window (hidden at creation) and label; the limits
    // are set before it comes to life.
    DebugInterceptControl* MakeConsole(int entryLimit = 50, int characterLimit = 200)
    {
        window = Make("ConsoleWindow");
        label = Make("ConsoleText")->AddComponent<TextLabel>();
        World::ActivationBatch batch(world); // its components come to life on return
        console = Make("Console")->AddComponent<DebugInterceptControl>();
        console->logEntryLimit = entryLimit;
        console->characterLimitPerEntry = characterLimit;
        console->IngameDebugConsole = window;
        console->IngameDebugConsoleTxt = label;
        return console;
    }

    SceneObject* window = nullptr;
    TextLabel* label = nullptr;
    DebugInterceptControl* console = nullptr;
};

TEST_F(ConsoleTest, CreationHidesTheWindowAndEmptiesTheList)
{
    DebugInterceptControl::logEntries = {"left over"};
    MakeConsole();
    EXPECT_FALSE(window->ActiveSelf());
    EXPECT_TRUE(DebugInterceptControl::logEntries.empty());
}

TEST_F(ConsoleTest, ShowsEntriesWithABlankLineBetweenWhileOpen)
{
    MakeConsole();
    DebugInterceptControl::logEntries = {"a", "b"};
    Step();
    EXPECT_EQ(label->text, "") << "a hidden console writes nothing";
    console->ToggleConsoleUI();
    Step();
    EXPECT_EQ(label->text, "a\n\nb");
    DebugInterceptControl::logEntries.clear();
    Step();
    EXPECT_EQ(label->text, "");
    console->ToggleConsoleUI();
    EXPECT_FALSE(window->ActiveSelf());
    console->ToggleConsoleUI();
    console->CloseConsoleUI();
    EXPECT_FALSE(window->ActiveSelf());
}

// Messages logged by anything reach the console in order, with their level
// and the object they are about.
TEST_F(ConsoleTest, LogMessagesReachTheListInOrder)
{
    MakeConsole();
    SceneObject* crate = Make("Crate");
    Log::Info("first");
    Log::Warning(crate, "second");
    Log::Error("third");
    EXPECT_EQ(DebugInterceptControl::logEntries,
              (std::vector<std::string>{"[info] first", "[warning] SceneObject \"Crate\": second", "[error] third"}));
    console->ToggleConsoleUI();
    Step();
    EXPECT_EQ(label->text, "[info] first\n\n[warning] SceneObject \"Crate\": second\n\n[error] third");
}

// A message logged on another thread reaches the list on the main thread,
// when the frame runs its queue.
TEST_F(ConsoleTest, WorkerThreadMessagesArriveWithTheNextFrame)
{
    MakeConsole();
    std::thread worker([] { Log::Warning("from a worker"); });
    worker.join();
    EXPECT_TRUE(DebugInterceptControl::logEntries.empty());
    Step();
    EXPECT_EQ(DebugInterceptControl::logEntries, std::vector<std::string>{"[warning] from a worker"});
}

TEST_F(ConsoleTest, KeepsTheNewestEntriesCutToTheirLimit)
{
    MakeConsole(3, 12);
    for (int i = 1; i <= 5; ++i)
        Log::Info("message {}", i);
    Log::Info("a rather long message");
    EXPECT_EQ(DebugInterceptControl::logEntries,
              (std::vector<std::string>{"[info] mess\u2026", "[info] mess\u2026", "[info] a ra\u2026"}));
}

struct CutCase {
    const char* text;
    int limit;
    const char* kept;
};

class Truncation : public testing::TestWithParam<CutCase> {};

TEST_P(Truncation, KeepsAtMostTheLimitInCharacters)
{
    const auto [text, limit, kept] = GetParam();
    EXPECT_EQ(DebugInterceptControl::Truncate(text, limit), kept);
}

// The ellipsis is one of the kept characters; characters are code points,
// so a cut never splits one.
INSTANTIATE_TEST_SUITE_P(Texts, Truncation,
                         testing::Values(CutCase{"abc", 3, "abc"}, CutCase{"abcd", 3, "ab\u2026"},
                                         CutCase{"abcd", 1, "\u2026"}, CutCase{"", 5, ""},
                                         CutCase{"\u00e9t\u00e9 \u00e0 Z\u00fcrich", 6, "\u00e9t\u00e9 \u00e0\u2026"},
                                         CutCase{"\u00e9t\u00e9", 3, "\u00e9t\u00e9"}));

TEST_F(ConsoleTest, LimitsBelowOneFallBackToTheDefaultsWithAWarning)
{
    MakeConsole(0, -4);
    EXPECT_EQ(log.Count(LogLevel::Warning, "logEntryLimit 0"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "characterLimitPerEntry -4"), 1);
    // The warnings are themselves on the console, and more still fit.
    for (int i = 0; i < 60; ++i)
        Log::Info("{}", std::string(300, 'x'));
    EXPECT_EQ(DebugInterceptControl::logEntries.size(), 50u);
    EXPECT_EQ(DebugInterceptControl::Truncate(DebugInterceptControl::logEntries.back(), 1000).size(),
              199u + std::string("\u2026").size());
}

} // namespace
