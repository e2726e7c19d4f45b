#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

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

} // namespace
