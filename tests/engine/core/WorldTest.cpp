#include "support/WorldFixture.h"

#include "engine/core/World.h"

using namespace engine;

TEST_F(WorldTest, Builds) { Step(); }

// The world's contracts stop the program in every build, naming what was
// broken: one world at a time, and none asked for before it exists.
TEST(WorldDeathTest, ASecondWorldAtOnceStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SteppedClock clock;
    World first{clock};
    EXPECT_DEATH({ World second{clock}; }, "Contract broken: only one world at a time");
    EXPECT_EQ(&World::Current(), &first) << "the refused world must leave the first one current";
}

TEST(WorldDeathTest, AskingForTheWorldBeforeOneExistsStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(World::TryCurrent(), nullptr) << "an earlier test left its world behind";
    EXPECT_DEATH((void)World::Current(), "Contract broken: no world exists");
}
