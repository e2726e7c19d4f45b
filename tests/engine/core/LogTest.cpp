#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Silences the console; removes the listeners a test added.
class LogListeners : public testing::Test {
protected:
    ~LogListeners() override
    {
        for (Log::ListenerId id : ids)
            Log::RemoveListener(id);
    }
    Log::ListenerId Listen(Log::Listener fn) { return ids.emplace_back(Log::AddListener(std::move(fn))); }

    MemoryLogSink sink;
    std::vector<Log::ListenerId> ids;
    std::vector<std::string> heard;
};

TEST_F(LogListeners, HearEveryLevelInOrder)
{
    Listen([this](const LogEntry& e) { heard.push_back(std::to_string(int(e.level)) + e.message); });
    Log::Info("a");
    Log::Warning("b");
    Log::Error("c");
    EXPECT_EQ(heard, (std::vector<std::string>{"0a", "1b", "2c"}));
}

// An entry logged by a listener reaches every listener after the entry being
// delivered, so every listener sees the same order.
TEST_F(LogListeners, AnEntryLoggedWhileDeliveringComesAfterTheCurrentOne)
{
    Listen([this](const LogEntry& e) {
        heard.push_back("1:" + e.message);
        if (e.message == "outer")
            Log::Info("inner");
    });
    Listen([this](const LogEntry& e) { heard.push_back("2:" + e.message); });
    Log::Info("outer");
    EXPECT_EQ(heard, (std::vector<std::string>{"1:outer", "2:outer", "1:inner", "2:inner"}));
}

TEST_F(LogListeners, ARemovedListenerHearsNothingMore)
{
    Log::ListenerId second = 0;
    Listen([&](const LogEntry& e) {
        heard.push_back("1:" + e.message);
        Log::RemoveListener(second); // removed in the middle of a delivery
    });
    second = Listen([this](const LogEntry& e) { heard.push_back("2:" + e.message); });
    Log::Info("x");
    Log::Info("y");
    EXPECT_EQ(heard, (std::vector<std::string>{"1:x", "1:y"}));
}

// Entries from other threads are handed to the main thread's queue; sinks
// still see them at once.
TEST_F(LogListeners, WorkerEntriesArriveWhenTheMainThreadRunsItsQueue)
{
    MainThreadQueue::Get().RunPending();
    Listen([this](const LogEntry& e) {
        EXPECT_TRUE(Log::OnMainThread());
        heard.push_back(e.message);
    });
    std::thread worker([] {
        EXPECT_FALSE(Log::OnMainThread());
        Log::Warning("w1");
        Log::Warning("w2");
    });
    worker.join();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(sink.Count(LogLevel::Warning), 2);
    MainThreadQueue::Get().RunPending();
    EXPECT_EQ(heard, (std::vector<std::string>{"w1", "w2"}));
}

using LogTest = WorldTest;

// One call: the format's arguments go into the message, and the entry keeps
// the context's class and name and the place of the call, so the message
// itself need not name them.
TEST_F(LogTest, OneCallRecordsMessageContextAndPlace)
{
    SceneObject* crate = Make("Crate");
    const int line = __LINE__ + 1;
    Log::Warning(crate, "no entry for level {}", 3);
    ASSERT_EQ(log.entries.size(), 1u);
    const LogEntry& e = log.entries[0];
    EXPECT_EQ(e.level, LogLevel::Warning);
    EXPECT_EQ(e.message, "no entry for level 3");
    EXPECT_EQ(e.contextClass, "SceneObject");
    EXPECT_EQ(e.contextName, "Crate");
    EXPECT_EQ(e.context, crate->Handle());
    EXPECT_EQ(LogPlace(e), "LogTest.cpp:" + std::to_string(line));
    EXPECT_EQ(FormatLogEntry(e),
              "SceneObject \"Crate\": no entry for level 3 (LogTest.cpp:" + std::to_string(line) + ")");
    EXPECT_EQ(FormatLogEntry(e, false), "SceneObject \"Crate\": no entry for level 3");
}

TEST_F(LogTest, WithoutAContextTheLineIsTheMessageAndThePlace)
{
    const int line = __LINE__ + 1;
    Log::Error("the sky shader does not build: {}", "no compiler");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_TRUE(log.entries[0].contextClass.empty());
    EXPECT_EQ(FormatLogEntry(log.entries[0]), "the sky shader does not build: no compiler (LogTest.cpp:" +
                                                  std::to_string(line) + ")");
    EXPECT_EQ(FormatLogEntry(log.entries[0], false), "the sky shader does not build: no compiler");
}

// A value is inserted once, never read as a format itself: braces in a name
// or a path come out as they are.
TEST_F(LogTest, ArgumentsAreNotFormattedAgain)
{
    SceneObject* odd = Make("a {0} b");
    Log::Info(odd, "{}", "left {} right {");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "left {} right {");
    EXPECT_EQ(FormatLogEntry(log.entries[0], false), "SceneObject \"a {0} b\": left {} right {");
}

// The level can be chosen at run time; a text already whole is written as it is.
TEST_F(LogTest, WriteTakesTheLevelAndWriteTextTheWholeText)
{
    Log::Write(LogLevel::Error, nullptr, "{} of {}", 1, 2);
    Log::WriteText(LogLevel::Info, nullptr, "100% {done}");
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].level, LogLevel::Error);
    EXPECT_EQ(log.entries[0].message, "1 of 2");
    EXPECT_EQ(log.entries[1].level, LogLevel::Info);
    EXPECT_EQ(log.entries[1].message, "100% {done}");
    EXPECT_EQ(LogPlace(log.entries[1]).rfind("LogTest.cpp:", 0), 0u);
}

// Tests look for an object's warnings by its line, as a reader of the log does.
TEST_F(LogTest, MemorySinkMatchesTheLineWithoutThePlace)
{
    Log::Warning(Make("Gem"), "the fragment template carries no Gem");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SceneObject \"Gem\": the fragment"));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "LogTest.cpp"));
    EXPECT_FALSE(log.Contains(LogLevel::Error, "the fragment"));
}

} // namespace
