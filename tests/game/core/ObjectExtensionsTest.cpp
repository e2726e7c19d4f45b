/*
 * Checks that the logging shorthands hand value, context object, level and the caller's source
 * line on to the log unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "game/core/ObjectExtensions.h"
#include "support/WorldFixture.h"

using namespace engine;

TEST_F(WorldTest, LogShorthandsAddNothing)
{
    SceneObject* o = Make("ctx");
    ObjectExtensions::Log(42, o);
    // Keep this directly above the LogWarning call, whose line it computes.
    const int line = __LINE__ + 1;
    ObjectExtensions::LogWarning("careful");
    // Braces in the text must come out as written, not be taken for a placeholder.
    ObjectExtensions::LogError(std::string("bad {0}"));
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].message, "42");
    EXPECT_EQ(log.entries[0].contextName, "ctx");
    EXPECT_EQ(log.entries[1].level, LogLevel::Warning);
    EXPECT_EQ(log.entries[2].message, "bad {0}");
    // The entry names the caller's place, not the shorthand's.
    EXPECT_EQ(LogPlace(log.entries[1]), "ObjectExtensionsTest.cpp:" + std::to_string(line));
}
