/*
 * Checks that work posted from a worker thread waits for the next Step() and then runs exactly
 * once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "support/WorldFixture.h"

using namespace engine;

TEST_F(WorldTest, WorkPostedFromAnotherThreadRunsAtTheNextFrame)
{
    int ran = 0;
    std::thread worker([&] { MainThreadQueue::Get().Post([&] { ++ran; }); });
    worker.join();
    EXPECT_EQ(ran, 0);
    Step();
    EXPECT_EQ(ran, 1);
    Step();
    EXPECT_EQ(ran, 1);
}
